// mivo_transfer_cli: the text transfer without the window. Reads pasted text (UTF-8) on standard
// input and prints the recipient fields and the memo as JSON (UTF-8). With --smart it runs
// おまかせ転送 instead of the rules' transfer.
#include "platform/atomic_file.h"
#include "transfer/transfer_json.h"

#include <cstdio>
#include <cstring>
#include <exception>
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
        const std::string input = mivo::readStandardInput(transfer::kMaxPastedBytes);
        mivo::writeStandardOutput(smart ? transfer::SmartTransferToJson(input)
                                        : transfer::TransferToJson(input));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_transfer_cli: %s\n", e.what());
        return 1;
    }
}
