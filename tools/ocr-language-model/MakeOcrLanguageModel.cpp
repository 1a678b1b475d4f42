// lumigrab-make-ocr-language-model WORDLIST OUT: writes the Chinese character bigram model the
// OCR decoder reads ("OCR_LM_zh.dat") from a word list of lines "word frequency [tag]" in UTF-8,
// such as jieba's dictionary. Lines without a positive frequency are skipped.
#include "recognition/CharacterBigramCounts.h"
#include "recognition/OcrText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using lumigrab::ocr::WeightedWord;

std::vector<WeightedWord> ReadWords(std::istream& in) {
    std::vector<WeightedWord> words;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word;
        double frequency = 0;
        if (fields >> word >> frequency)
            words.push_back({lumigrab::ocr::Utf8ToGbk(word), frequency});
    }
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lumigrab-make-ocr-language-model WORDLIST OUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::vector<WeightedWord> words = ReadWords(in);
    const std::optional<lumigrab::ocr::CharacterBigrams> model =
        lumigrab::ocr::CountCharacterBigrams(words);
    if (words.empty() || !model) {
        std::cerr << "no usable words in " << argv[1] << "\n";
        return 1;
    }
    // Written under another name and renamed, so a failed run leaves no half model behind.
    const std::filesystem::path out = argv[2];
    const std::filesystem::path partial = out.string() + ".partial";
    const std::vector<unsigned char> bytes = model->ToBytes();
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    std::error_code error;
    if (!file || (std::filesystem::rename(partial, out, error), error)) {
        std::cerr << "cannot write " << out << "\n";
        std::filesystem::remove(partial, error);
        return 1;
    }
    return 0;
}
