/*
 * Turns a skin key string into the text and shade of one key. LookUpKey tries the fixed name
 * first, then the two families whose caption is cut out of the key string itself, and last the
 * table, which is searched by the three characters after "KEY_". Prefix and length are tested
 * together, so each string reaches at most one of these branches.
 */
#include "tools/skin_generator/key_legends.h"

#include <map>

namespace tessel::skingen {

namespace {

// One table row. An empty upper means the key has no second legend, and dark ends up in
// KeyLook::darkRow. The pointers refer to string literals, so nothing has to be freed.
struct Entry {
    const char* main;
    const char* upper;
    bool dark;
};

// Keyed by the record index in the skin key (three upper-case hex digits).
const std::map<std::string, Entry>& Legends() {
    // Built on the first call and kept for the rest of the run. The match is exact, so "01E" is
    // found but "01e" is not. Index 039 has an empty main on purpose to be a known key without
    // text; its lookup still succeeds.
    static const std::map<std::string, Entry> table = {
        {"001", {"Esc", "", true}},    {"03B", {"F1", "", true}},     {"03C", {"F2", "", true}},
        {"03D", {"F3", "", true}},     {"03E", {"F4", "", true}},     {"03F", {"F5", "", true}},
        {"040", {"F6", "", true}},     {"041", {"F7", "", true}},     {"042", {"F8", "", true}},
        {"043", {"F9", "", true}},     {"044", {"F10", "", true}},    {"057", {"F11", "", true}},
        {"058", {"F12", "", true}},    {"0B7", {"PrtSc", "", true}},  {"046", {"ScrLk", "", true}},
        {"045", {"Pause", "", true}},  {"029", {"`", "~", false}},    {"002", {"1", "!", false}},
        {"003", {"2", "@", false}},    {"004", {"3", "#", false}},    {"005", {"4", "$", false}},
        {"006", {"5", "%", false}},    {"007", {"6", "^", false}},    {"008", {"7", "&", false}},
        {"009", {"8", "*", false}},    {"00A", {"9", "(", false}},    {"00B", {"0", ")", false}},
        {"00C", {"-", "_", false}},    {"00D", {"=", "+", false}},    {"00E", {"Backspace", "", true}},
        {"00F", {"Tab", "", true}},    {"010", {"Q", "", false}},     {"011", {"W", "", false}},
        {"012", {"E", "", false}},     {"013", {"R", "", false}},     {"014", {"T", "", false}},
        {"015", {"Y", "", false}},     {"016", {"U", "", false}},     {"017", {"I", "", false}},
        {"018", {"O", "", false}},     {"019", {"P", "", false}},     {"01A", {"[", "{", false}},
        {"01B", {"]", "}", false}},    {"02B", {"\\", "|", false}},   {"03A", {"Caps Lock", "", true}},
        {"01E", {"A", "", false}},     {"01F", {"S", "", false}},     {"020", {"D", "", false}},
        {"021", {"F", "", false}},     {"022", {"G", "", false}},     {"023", {"H", "", false}},
        {"024", {"J", "", false}},     {"025", {"K", "", false}},     {"026", {"L", "", false}},
        {"027", {";", ":", false}},    {"028", {"'", "\"", false}},   {"01C", {"Enter", "", true}},
        {"02A", {"Shift", "", true}},  {"02C", {"Z", "", false}},     {"02D", {"X", "", false}},
        {"02E", {"C", "", false}},     {"02F", {"V", "", false}},     {"030", {"B", "", false}},
        {"031", {"N", "", false}},     {"032", {"M", "", false}},     {"033", {",", "<", false}},
        {"034", {".", ">", false}},    {"035", {"/", "?", false}},    {"036", {"Shift", "", true}},
        {"01D", {"Ctrl", "", true}},   {"0DB", {"Win", "", true}},    {"038", {"Alt", "", true}},
        {"039", {"", "", false}},      {"0B8", {"Alt", "", true}},    {"0DC", {"Win", "", true}},
        {"0DD", {"Menu", "", true}},   {"09D", {"Ctrl", "", true}},   {"0D2", {"Ins", "", true}},
        {"0C7", {"Home", "", true}},   {"0C9", {"PgUp", "", true}},   {"0D3", {"Del", "", true}},
        {"0CF", {"End", "", true}},    {"0D1", {"PgDn", "", true}},   {"0C8", {"\u25B2", "", true}},
        {"0CB", {"\u25C0", "", true}}, {"0D0", {"\u25BC", "", true}}, {"0CD", {"\u25B6", "", true}},
        {"0C5", {"Num", "", true}},    {"0B5", {"/", "", false}},     {"037", {"*", "", false}},
        {"04A", {"-", "", false}},     {"047", {"7", "", false}},     {"048", {"8", "", false}},
        {"049", {"9", "", false}},     {"04E", {"+", "", false}},     {"04B", {"4", "", false}},
        {"04C", {"5", "", false}},     {"04D", {"6", "", false}},     {"04F", {"1", "", false}},
        {"050", {"2", "", false}},     {"051", {"3", "", false}},     {"09C", {"Enter", "", true}},
        {"052", {"0", "", false}},     {"053", {".", "", false}},
    };
    return table;
}

}  // namespace

// G keys whose caption the main window writes from the G-key bank.
constexpr int kBankCaptionedGKeys = 5;

bool LookUpKey(const std::string& skinKey, KeyLook& look) {
    // Clears whatever the caller left in look, so a reused object carries no old legend over. It
    // also means that look is blank, not unchanged, when the result is false.
    look = KeyLook{};
    if (skinKey == "KEY_FN") {
        look.legend.main = "Fn";
        look.darkRow = true;
        return true;
    }
    // rfind with position 0 can only match at the start, which makes it a prefix test. Size 7
    // leaves exactly one character after "FUNC_G".
    if (skinKey.rfind("FUNC_G", 0) == 0 && skinKey.size() == 7) {
        // G1..G5 carry the bank caption ("A1", "B1", ...) that the window writes on them; G6..G9 their name.
        const int number = skinKey[6] - '0';
        // For "FUNC_G7" the number is 7, above 5, so the legend becomes "G7"; for "FUNC_G3" main
        // stays empty and the picture leaves room for the caption.
        if (number > kBankCaptionedGKeys) look.legend.main = QString::fromStdString("G" + skinKey.substr(6));
        look.darkRow = true;
        return true;
    }
    // Size 6 allows one character after "KEY_D", and substr(4) keeps the letter, so "KEY_D1" gives
    // "D1". Longer names that start with "KEY_D" fall through to the table.
    if (skinKey.rfind("KEY_D", 0) == 0 && skinKey.size() == 6) {
        look.legend.main = QString::fromStdString(skinKey.substr(4));
        look.darkRow = true;
        return true;
    }
    // Four characters of prefix plus three of index make 7, so "KEY_01E" is looked up as "01E".
    if (skinKey.rfind("KEY_", 0) != 0 || skinKey.size() != 7) return false;
    const auto it = Legends().find(skinKey.substr(4));
    if (it == Legends().end()) return false;
    look.legend.main = QString::fromUtf8(it->second.main);
    look.legend.upper = QString::fromUtf8(it->second.upper);
    // Counts the decoded QString, not the UTF-8 bytes: an arrow is three bytes but one character
    // and stays large. "F9" has two characters and stays large too, while "F10" and "Esc" have
    // three and are marked small.
    look.legend.small = look.legend.main.size() > 2;
    look.darkRow = it->second.dark;
    return true;
}

}  // namespace tessel::skingen
