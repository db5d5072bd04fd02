// zm_embed_catalogs: reads the message catalogs and writes them out as constant C++ tables, so
// that no catalog is parsed at run time and a broken catalog stops the build instead of reaching
// a user.
//
//   zm_embed_catalogs --out FILE DIR CODE...
//
// Reads DIR/CODE.json for every code; the first code is the reference language. Every problem
// is reported as "FILE: key "KEY": what is wrong", all of them in one run, and then the tool
// exits with status 1 and leaves no output file behind.
//
// This is a build tool compiled for the host; the library it feeds uses the standard library
// alone.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

struct Entry {
    std::string key;
    bool plural = false;
    std::string other;  // the text, or the plural record's `other` form
    std::optional<std::string> one, few, many;
    std::set<std::string> placeholders;  // of every form together
};

struct Catalog {
    std::string code;
    std::string path;
    std::vector<Entry> entries;  // in the file's order
    std::map<std::string, std::size_t> index;
};

class Problems {
public:
    void add(const std::string& path, const std::string& text) {
        std::cerr << path << ": " << text << "\n";
        ++count_;
    }
    void addForKey(const std::string& path, const std::string& key, const std::string& text) {
        add(path, "key \"" + key + "\": " + text);
    }
    int count() const { return count_; }

private:
    int count_ = 0;
};

// Placeholders are {name} with a name of ASCII letters, digits and underscores; anything else
// in braces is plain text, as the translator reads it.
void collectPlaceholders(const std::string& text, std::set<std::string>& into) {
    const auto isNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        std::size_t end = i + 1;
        while (end < text.size() && isNameChar(text[end])) ++end;
        if (end > i + 1 && end < text.size() && text[end] == '}') {
            into.insert(text.substr(i + 1, end - i - 1));
            i = end;
        }
    }
}

std::string describe(const std::set<std::string>& names) {
    if (names.empty()) return "none";
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "{" : ", {") + name + "}";
    return text;
}

std::optional<Entry> readEntry(const std::string& path, const std::string& key, const Json& value, Problems& problems) {
    Entry entry;
    entry.key = key;
    if (value.is_string()) {
        entry.other = value.get<std::string>();
        collectPlaceholders(entry.other, entry.placeholders);
        return entry;
    }
    if (!value.is_object()) {
        problems.addForKey(path, key, std::string("value must be a text or a plural record, not ") + value.type_name());
        return std::nullopt;
    }
    entry.plural = true;
    bool sound = true;
    bool hasOther = false;
    for (const auto& [field, form] : value.items()) {
        std::optional<std::string>* slot = nullptr;
        if (field == "one") {
            slot = &entry.one;
        } else if (field == "few") {
            slot = &entry.few;
        } else if (field == "many") {
            slot = &entry.many;
        } else if (field != "other") {
            problems.addForKey(path, key,
                               "unknown field \"" + field + "\" in plural record (allowed: one, few, many, other)");
            sound = false;
            continue;
        }
        if (!form.is_string()) {
            problems.addForKey(path, key, "plural form \"" + field + "\" must be a text");
            sound = false;
            continue;
        }
        const auto text = form.get<std::string>();
        collectPlaceholders(text, entry.placeholders);
        if (slot) {
            *slot = text;
        } else {
            entry.other = text;
            hasOther = true;
        }
    }
    if (!hasOther && sound) {
        problems.addForKey(path, key, "plural record has no \"other\" form");
        sound = false;
    }
    if (!sound) return std::nullopt;
    return entry;
}

std::optional<Catalog> readCatalog(const std::string& dir, const std::string& code, Problems& problems) {
    Catalog catalog;
    catalog.code = code;
    catalog.path = (std::filesystem::path(dir) / (code + ".json")).string();
    std::ifstream in(catalog.path, std::ios::binary);
    if (!in) {
        problems.add(catalog.path, "missing catalog file (cannot open it)");
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    // The parser keeps the last of two equal keys silently; two translators editing the same
    // catalog produce exactly that, so duplicates are caught while parsing: keys of the catalog,
    // and fields of a plural record.
    std::string lastKey;
    std::string lastField;
    std::set<std::string> seen;
    std::set<std::string> seenFields;
    std::vector<std::string> duplicates;
    std::vector<std::pair<std::string, std::string>> duplicateFields;
    const Json::parser_callback_t watchKeys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) {
            lastKey = parsed.get<std::string>();
            lastField.clear();
            seenFields.clear();
            if (!seen.insert(lastKey).second) duplicates.push_back(lastKey);
        } else if (event == Json::parse_event_t::key && depth == 2) {
            lastField = parsed.get<std::string>();
            if (!seenFields.insert(lastField).second) duplicateFields.emplace_back(lastKey, lastField);
        }
        return true;
    };
    // what() says "[json.exception.parse_error.101] parse error at line L, column C: …".
    const auto detailOf = [](const Json::exception& error) {
        std::string detail = error.what();
        if (const auto at = detail.find("] "); at != std::string::npos) detail.erase(0, at + 2);
        return detail;
    };
    Json root;
    try {
        root = Json::parse(text, watchKeys);
    } catch (const Json::parse_error& error) {
        const std::string near = lastKey.empty() ? "" : " near key \"" + lastKey + "\"";
        problems.add(catalog.path, "malformed JSON" + near + ": " + detailOf(error));
        return std::nullopt;
    } catch (const Json::exception& error) {
        // A value the parser cannot hold, such as the number 1e999: it belongs to the key just read.
        const std::string where = lastField.empty() ? "" : "field \"" + lastField + "\": ";
        if (lastKey.empty()) {
            problems.add(catalog.path, "unreadable JSON: " + detailOf(error));
        } else {
            problems.addForKey(catalog.path, lastKey, where + "unreadable value: " + detailOf(error));
        }
        return std::nullopt;
    }
    if (!root.is_object()) {
        problems.add(catalog.path, std::string("a catalog must be a JSON object, not ") + root.type_name());
        return std::nullopt;
    }
    bool sound = true;
    for (const auto& key : duplicates) {
        problems.addForKey(catalog.path, key, "appears more than once");
        sound = false;
    }
    for (const auto& [key, field] : duplicateFields) {
        problems.addForKey(catalog.path, key, "field \"" + field + "\" appears more than once in the plural record");
        sound = false;
    }
    for (const auto& [key, value] : root.items()) {
        if (key.empty()) {
            problems.addForKey(catalog.path, key, "empty key");
            sound = false;
            continue;
        }
        auto entry = readEntry(catalog.path, key, value, problems);
        if (!entry) {
            sound = false;
            continue;
        }
        catalog.index.emplace(key, catalog.entries.size());
        catalog.entries.push_back(std::move(*entry));
    }
    if (!sound) return std::nullopt;
    return catalog;
}

bool checkAgainstReference(const Catalog& catalog, const Catalog& reference, Problems& problems) {
    bool sound = true;
    for (const auto& entry : catalog.entries) {
        const auto found = reference.index.find(entry.key);
        if (found == reference.index.end()) {
            problems.addForKey(catalog.path, entry.key, "the reference catalog " + reference.path + " lacks this key");
            sound = false;
            continue;
        }
        const auto& expected = reference.entries[found->second].placeholders;
        if (entry.placeholders != expected) {
            problems.addForKey(
                catalog.path, entry.key,
                "placeholders " + describe(entry.placeholders) + " differ from the reference's " + describe(expected));
            sound = false;
        }
    }
    return sound;
}

// A C++ string literal of the bytes, with its length, so that any byte (a NUL included) survives.
std::string literal(const std::string& text) {
    std::string out = "std::string_view{\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            // Octal escapes never run into the next character (at most three digits).
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);  // UTF-8 passes through as it stands
        }
    }
    out += "\", " + std::to_string(text.size()) + "}";
    return out;
}

std::string form(const std::optional<std::string>& text) { return text ? literal(*text) : "std::string_view{}"; }

std::string generate(const std::vector<Catalog>& catalogs) {
    const Catalog& reference = catalogs.front();
    std::ostringstream out;
    out << "// Generated by zm_embed_catalogs from";
    for (const auto& catalog : catalogs) out << " " << catalog.code << ".json";
    out << ". Do not edit: edit the catalogs.\n"
           "#include \"i18n/catalog_data.hpp\"\n\n"
           "#include <array>\n#include <cstdint>\n\n"
           "namespace zenmora::i18n::detail {\n\nnamespace {\n\n";
    for (std::size_t c = 0; c < catalogs.size(); ++c) {
        const auto& catalog = catalogs[c];
        out << "// " << catalog.code << ".json\n";
        out << "constexpr std::array<Entry, " << catalog.entries.size() << "> kEntries" << c << "{{\n";
        for (const auto& e : catalog.entries) {
            out << "    {" << literal(e.key) << ", " << literal(e.other) << ", " << form(e.one) << ", " << form(e.few)
                << ", " << form(e.many) << ", " << (e.plural ? "true" : "false") << "},\n";
        }
        out << "}};\n\n";
        out << "constexpr std::array<std::int32_t, " << reference.entries.size() << "> kSlots" << c << "{{";
        for (std::size_t r = 0; r < reference.entries.size(); ++r) {
            const auto found = catalog.index.find(reference.entries[r].key);
            out << (r % 16 == 0 ? "\n    " : " ")
                << (found == catalog.index.end() ? -1 : static_cast<long>(found->second)) << ",";
        }
        out << "\n}};\n\n";
    }
    std::vector<std::size_t> order(reference.entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return reference.entries[a].key < reference.entries[b].key; });
    out << "constexpr std::array<std::uint32_t, " << order.size() << "> kKeyOrder{{";
    for (std::size_t i = 0; i < order.size(); ++i) out << (i % 16 == 0 ? "\n    " : " ") << order[i] << ",";
    out << "\n}};\n\n";
    out << "constexpr std::array<CatalogTable, " << catalogs.size() << "> kTables{{\n";
    for (std::size_t c = 0; c < catalogs.size(); ++c) {
        out << "    {" << literal(catalogs[c].code) << ", kEntries" << c << ", kSlots" << c << "},\n";
    }
    out << "}};\n\n}  // namespace\n\n"
           "std::span<const CatalogTable> catalogTables() { return kTables; }\n"
           "std::span<const std::uint32_t> referenceKeyOrder() { return kKeyOrder; }\n\n"
           "}  // namespace zenmora::i18n::detail\n";
    return out.str();
}

int usage() {
    std::cerr << "usage: zm_embed_catalogs --out FILE DIR CODE...  (the first code is the reference)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 4 || args[0] != "--out") return usage();
    const std::string outPath = args[1];
    const std::string dir = args[2];
    const std::vector<std::string> codes(args.begin() + 3, args.end());

    // Never leave an earlier output behind to be compiled as if it were current.
    std::error_code ignored;
    std::filesystem::remove(outPath, ignored);

    Problems problems;
    std::vector<Catalog> catalogs;
    std::vector<bool> readable;
    for (const auto& code : codes) {
        auto catalog = readCatalog(dir, code, problems);
        readable.push_back(catalog.has_value());
        catalogs.push_back(catalog ? std::move(*catalog) : Catalog{code, "", {}, {}});
    }
    if (readable.front()) {
        for (std::size_t c = 1; c < catalogs.size(); ++c) {
            if (readable[c]) checkAgainstReference(catalogs[c], catalogs.front(), problems);
        }
    }
    if (problems.count() > 0) {
        std::cerr << "zm_embed_catalogs: " << problems.count() << " problem(s) in the catalogs of " << dir << "\n";
        return 1;
    }

    const std::string temporary = outPath + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << generate(catalogs);
        if (!out.flush()) {
            std::cerr << outPath << ": cannot write the generated tables\n";
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, outPath, error);
    if (error) {
        std::cerr << outPath << ": cannot write the generated tables: " << error.message() << "\n";
        return 1;
    }
    return 0;
}
