// A small reader for the JSON lines of the CPU test vectors: objects, arrays, strings
// and integers, which is all those files hold.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A parsed JSON value: only the member matching kind is filled. Booleans arrive as number with
// value 1 or 0, and null leaves kind at null.
struct json_value {
    enum kind_t { null, number, text, array, object } kind = null;
    int64_t value = 0;
    std::string string;
    std::vector<json_value> items;
    std::map<std::string, json_value> fields;

    // A missing key returns a shared static null value rather than inserting one, so chained
    // lookups on absent fields stay valid and read as null.
    const json_value& operator[](const std::string& key) const {
        static const json_value none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    // at throws std::out_of_range for an index past the end or on a non-array.
    const json_value& operator[](size_t i) const { return items.at(i); }
    bool has(const std::string& key) const { return fields.count(key) != 0; }
    // Keeps only the low 32 bits, so -1 reads as 0xFFFFFFFF.
    uint32_t u32() const { return uint32_t(value); }
};

class json_parser {
public:
    explicit json_parser(const std::string& text) : text_(text) {}

    // Restarts at the beginning but does not clear out, and ignores any text after the first
    // complete value.
    bool parse(json_value& out) {
        position_ = 0;
        return value(out);
    }

private:
    // Only a reference is kept, so the string given to the constructor must outlive the parser.
    const std::string& text_;
    size_t position_ = 0;

    void skip() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                                            text_[position_] == '\n' || text_[position_] == '\r'))
            ++position_;
    }
    bool expect(char c) {
        skip();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }
    bool string_value(std::string& out) {
        if (!expect('"')) return false;
        while (position_ < text_.size() && text_[position_] != '"') {
            // The character after a backslash is taken as it stands: \" gives a quote, \n gives
            // the letter n. No escape is translated.
            if (text_[position_] == '\\') ++position_;
            out += text_[position_++];
        }
        return expect('"');
    }
    bool value(json_value& out) {
        skip();
        if (position_ >= text_.size()) return false;
        const char c = text_[position_];
        if (c == '{') {
            ++position_;
            out.kind = json_value::object;
            if (expect('}')) return true;
            do {
                std::string key;
                if (!string_value(key) || !expect(':')) return false;
                if (!value(out.fields[key])) return false;
            } while (expect(','));
            return expect('}');
        }
        if (c == '[') {
            ++position_;
            out.kind = json_value::array;
            if (expect(']')) return true;
            do {
                out.items.emplace_back();
                if (!value(out.items.back())) return false;
            } while (expect(','));
            return expect(']');
        }
        if (c == '"') {
            out.kind = json_value::text;
            return string_value(out.string);
        }
        if (text_.compare(position_, 4, "null") == 0) {
            position_ += 4;
            return true;
        }
        if (text_.compare(position_, 4, "true") == 0 || text_.compare(position_, 5, "false") == 0) {
            out.kind = json_value::number;
            out.value = text_[position_] == 't';
            position_ += out.value ? 4 : 5;
            return true;
        }
        // strtoll saturates on overflow, and a fraction stops at the dot: in "[1.5]" the 1 is
        // read, then neither ',' nor ']' matches and the parse fails.
        char* end = nullptr;
        out.kind = json_value::number;
        out.value = std::strtoll(text_.c_str() + position_, &end, 10);
        if (end == text_.c_str() + position_) return false;
        position_ = size_t(end - text_.c_str());
        return true;
    }
};
