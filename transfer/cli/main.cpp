// mivo_transfer_cli: the text transfer without the window. Reads pasted text (UTF-8) on standard
// input and prints the recipient fields and the cleaned memo as JSON (UTF-8).
#include "transfer/transfer_json.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

int main() {
    try {
        std::ios::sync_with_stdio(false);
        const std::string input((std::istreambuf_iterator<char>(std::cin)),
                                std::istreambuf_iterator<char>());
        std::cout << transfer::TransferToJson(input);
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_transfer_cli: %s\n", e.what());
        return 1;
    }
}
