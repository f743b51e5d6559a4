// mivo_transfer_cli: the text transfer without the window. Reads pasted text (UTF-8) on standard
// input and prints the recipient fields and the memo as JSON (UTF-8). With --smart it runs
// おまかせ転送 instead of the rules' transfer, with the installed postal dictionary, or the
// dictionary files named by --dict, or none with --no-dict.
#include "platform/atomic_file.h"
#include "transfer/postal_towns.h"
#include "transfer/transfer_json.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    mivo::failWritesPastFileSizeLimit();
    bool smart = false;
    bool dictionary = true;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smart") == 0) {
            smart = true;
        } else if (std::strcmp(argv[i], "--dict") == 0 && i + 1 < argc) {
            files.emplace_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--no-dict") == 0) {
            dictionary = false;
        } else {
            std::fprintf(stderr, "usage: mivo_transfer_cli [--smart [--dict FILE]... | --smart "
                                 "--no-dict] < pasted.txt\n");
            return 2;
        }
    }
    try {
        const std::string input = mivo::readStandardInput(transfer::kMaxPastedBytes);
        if (!smart) {
            mivo::writeStandardOutput(transfer::TransferToJson(input));
            return 0;
        }
        std::shared_ptr<const postal::Dictionary> loaded;
        if (dictionary) {
            std::vector<std::string> problems;
            loaded =
                postal::Dictionary::open(files.empty() ? postal::systemFiles() : files, &problems);
            for (const std::string& p : problems)
                std::fprintf(stderr, "mivo_transfer_cli: %s\n", p.c_str());
            if (!files.empty() && !loaded) {
                std::fprintf(stderr, "mivo_transfer_cli: no dictionary could be read\n");
                return 2;
            }
        }
        const transfer::PostalTowns towns(loaded);
        mivo::writeStandardOutput(transfer::SmartTransferToJson(input, loaded ? &towns : nullptr));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_transfer_cli: %s\n", e.what());
        return 1;
    }
}
