#pragma once
// The order corpus: every folder transfer/tests/order_corpus*/ of texts (.txt, UTF-8) with the
// fields a person copies onto the slip (.json). Read with or without the postal dictionary;
// a text known to be missed must still be missed, so that the list stays true.
#include "transfer/order_reader.h"
#include "transfer/transfer_json.h"

#include "sjis_literals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace corpus {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The string values of a flat JSON object, as the corpus files hold them.
inline std::map<std::string, std::string> flatJson(std::string_view json) {
    std::map<std::string, std::string> out;
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] != '"')
            continue;
        std::string s;
        for (++i; i < json.size() && json[i] != '"'; ++i) {
            if (json[i] == '\\' && i + 1 < json.size()) {
                const char e = json[++i];
                s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                s += json[i];
            }
        }
        strings.push_back(s);
        if (strings.size() == 2) {
            out[strings[0]] = strings[1];
            strings.clear();
        }
    }
    return out;
}

// The second blind set's texts still missed with the postal dictionary (docs/figures.md names
// why): block numbers and names kept as written where the writer normalised them, and the
// kinds the reader does not read yet (merged columns, Chinese labels, a name told in a
// sentence).
inline std::set<std::string> blind2Misses() {
    return {
        "order_corpus_blind2/602_orderer_then_numbered_todokesaki_one_of_one.txt",
        "order_corpus_blind2/604_several_recipients_ships_today_line.txt",
        "order_corpus_blind2/614_rural_mubanchi_or_kou_otsu_banchi.txt",
        "order_corpus_blind2/616_purchase_order_head_office_and_delivery_place.txt",
        "order_corpus_blind2/619_moving_old_to_new_address_arrow.txt",
        "order_corpus_blind2/624_address_then_date_in_brackets.txt",
        "order_corpus_blind2/627_address_then_second_address.txt",
        "order_corpus_blind2/633_name_in_sentence_namae_wa_desu.txt",
        "order_corpus_blind2/634_name_in_sentence_namae_wa_desu.txt",
        "order_corpus_blind2/635_pen_name_and_real_name.txt",
        "order_corpus_blind2/636_pen_name_and_real_name.txt",
        "order_corpus_blind2/637_trade_name_and_owner.txt",
        "order_corpus_blind2/638_trade_name_and_owner.txt",
        "order_corpus_blind2/639_phone_memo_by_staff.txt",
        "order_corpus_blind2/640_phone_memo_by_staff.txt",
        "order_corpus_blind2/641_voicemail_or_speech_transcript_spoken_numbers.txt",
        "order_corpus_blind2/642_voicemail_or_speech_transcript_spoken_numbers.txt",
        "order_corpus_blind2/645_pdf_two_columns_merged.txt",
        "order_corpus_blind2/646_pdf_two_columns_merged.txt",
        "order_corpus_blind2/647_pdf_labels_then_values.txt",
        "order_corpus_blind2/650_checklist_with_boxes.txt",
        "order_corpus_blind2/652_gift_list_row_named_in_text.txt",
        "order_corpus_blind2/653_chinese_customer_label.txt",
        "order_corpus_blind2/654_chinese_customer_label.txt",
        "order_corpus_blind2/656_korean_customer_label.txt",
        "order_corpus_blind2/657_iwate_chiwari_address.txt",
        "order_corpus_blind2/658_iwate_chiwari_address.txt",
        "order_corpus_blind2/659_hokkaido_sen_gou_address.txt",
        "order_corpus_blind2/660_hokkaido_sen_gou_address.txt",
    };
}

// Reads every text of every folder; `known` names the texts ("folder/file.txt") still missed.
// Returns how many texts were read.
inline int expectCorpus(const transfer::TownDictionary* towns, const std::set<std::string>& known) {
    const char* root = std::getenv("MIVO_SOURCE_DIR");
    EXPECT_NE(root, nullptr);
    if (!root)
        return 0;
    std::vector<fs::path> texts;
    for (const auto& dir : fs::directory_iterator(fs::path(root) / "transfer/tests"))
        if (dir.is_directory() && dir.path().filename().string().starts_with("order_corpus"))
            for (const auto& entry : fs::directory_iterator(dir.path()))
                if (entry.path().extension() == ".txt")
                    texts.push_back(entry.path());
    std::sort(texts.begin(), texts.end());
    std::set<std::string> missed;
    for (const fs::path& text : texts) {
        const std::string id =
            text.parent_path().filename().string() + "/" + text.filename().string();
        fs::path expectedPath = text;
        expectedPath.replace_extension(".json");
        auto e = flatJson(readFile(expectedPath));
        const transfer::RecipientFields f =
            transfer::ReadOrderText(transfer::ReadPastedText(readFile(text)).lines, towns).fields;
        const bool right = show(f.zip) == e["zip"] && show(f.add1) == e["add1"] &&
                           show(f.add2) == e["add2"] && show(f.name) == e["name"] &&
                           show(f.tel) == e["tel"];
        if (right) {
            EXPECT_FALSE(known.contains(id)) << id << " is read right now: strike it off the list";
            continue;
        }
        missed.insert(id);
        EXPECT_TRUE(known.contains(id))
            << id << ": {zip " << show(f.zip) << " | add1 " << show(f.add1) << " | add2 "
            << show(f.add2) << " | name " << show(f.name) << " | tel " << show(f.tel) << "}";
    }
    for (const std::string& k : known)
        EXPECT_TRUE(missed.contains(k)) << k << " is on the list but was not read";
    return static_cast<int>(texts.size());
}

} // namespace corpus
