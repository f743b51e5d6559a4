// mivo_transfer_cli: the text transfer without the window. Reads pasted text (UTF-8) on standard
// input and prints the recipient fields and the memo as JSON (UTF-8). With --smart it runs
// おまかせ転送 instead of the rules' transfer.
#include "transfer/transfer_json.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    bool smart = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smart") == 0) {
            smart = true;
        } else {
            std::fprintf(stderr, "usage: mivo_transfer_cli [--smart] < pasted.txt\n");
            return 2;
        }
    }
    try {
        std::ios::sync_with_stdio(false);
        const std::string input((std::istreambuf_iterator<char>(std::cin)),
                                std::istreambuf_iterator<char>());
        std::cout << (smart ? transfer::SmartTransferToJson(input)
                            : transfer::TransferToJson(input));
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_transfer_cli: %s\n", e.what());
        return 1;
    }
}
