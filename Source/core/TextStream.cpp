/*
 * Reads and writes one data file: a read loads the whole file into memory at open and cuts tokens
 * from it, while writes go straight to the open output. The operation field must be set before
 * OpenFile, which chooses the mode by it. While reading, IsGood first moves position_ past white
 * space, and the token helpers rely on standing at the start of a token. A boundary label makes
 * the stream look ended until PassBoundary moves beyond it. The conversions mark the stream failed
 * on a misread but still return a value.
 */
#include "core/TextStream.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/Assert.h"

namespace Vantorin {

namespace {

// The "C" locale keeps the decimal point a '.' for strtod_l whatever the user's locale; it is made
// once and kept.
locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

TextStream::~TextStream() {
    Close();
}

bool TextStream::Close() {
    if (output_ == nullptr) return true;
    // The error flag has to be read before fclose ends the stream. fclose stands first in the next
    // condition so that it runs even after a failed write, and it can fail itself while flushing.
    const bool writeFailed = std::ferror(output_) != 0;
    const bool failed = std::fclose(output_) != 0 || writeFailed;
    output_ = nullptr;
    if (failed) LogError("Could not write the data file \"%s\".", name_.c_str());
    return !failed;
}

bool TextStream::OpenFile(const std::string& name) {
    Close();
    // Read state starts afresh here, but boundary_ is kept: a label set before opening stays in
    // force.
    contents_.clear();
    position_ = 0;
    reading_ = false;
    reportedEnd_ = false;
    if (operation == READ) {
        std::FILE* file = std::fopen(name.c_str(), "rb");
        if (file == nullptr) {
            LogError("Cannot open the data file \"%s\" for reading.", name.c_str());
            // Reads of a file that is not there are reported by the open alone.
            reportedEnd_ = true;
            return false;
        }
        char buffer[16384];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            contents_.append(buffer, count);
        // fread returns 0 both at the end and on an error; only ferror tells them apart. A
        // half-read file is dropped whole.
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) {
            LogError("Cannot read the data file \"%s\".", name.c_str());
            contents_.clear();
            reportedEnd_ = true;
            return false;
        }
        reading_ = true;
        return true;
    }
    // WRITE and CREATE both come here, and an existing file is emptied.
    output_ = std::fopen(name.c_str(), "wb");
    if (output_ == nullptr) {
        LogError("Cannot open the data file \"%s\" for writing.", name.c_str());
        return false;
    }
    return true;
}

// While writing, this tells whether the output is open and free of errors. While reading, it stops
// in front of a boundary label without consuming it.
bool TextStream::IsGood() {
    if (!reading_) return output_ != nullptr && std::ferror(output_) == 0;
    while (position_ < contents_.size() && IsWhiteSpace(contents_[position_])) ++position_;
    return position_ < contents_.size() && !AtBoundary();
}

size_t TextStream::TokenLength() const {
    size_t end = position_;
    if (end < contents_.size() && contents_[end] == '"') {
        // A quoted text (Stream::WriteText) runs to its closing quote, never
        // past its line: a quote left open takes no more than the rest of it.
        for (++end; end < contents_.size(); ++end) {
            const char c = contents_[end];
            if (c == '\n' || c == '\r') break;
            // The length includes both quotes: "a b" counts 5 characters.
            if (c == '"') return end + 1 - position_;
            // A backslash takes the next character with it, so an escaped quote does not close the
            // text; a line end is not skipped, so the loop still stops there.
            if (c == '\\' && end + 1 < contents_.size() && contents_[end + 1] != '\n' &&
                contents_[end + 1] != '\r')
                ++end;
        }
        return end - position_;
    }
    while (end < contents_.size() && !IsWhiteSpace(contents_[end])) ++end;
    return end - position_;
}

bool TextStream::AtBoundary() const {
    // The whole token must match: a boundary [Ab] does not stop at [Abc].
    return !boundary_.empty() && contents_.compare(position_, TokenLength(), boundary_) == 0;
}

const char* TextStream::ReadToken() {
    if (!IsGood()) return nullptr;
    const size_t length = TokenLength();
    // Quotes stay in the token; Unquote takes them off. The returned pointer lasts until token_ is
    // assigned again.
    token_.assign(contents_, position_, length);
    position_ += length;
    return token_.c_str();
}

bool TextStream::NextIsLabel(const std::string& label) {
    return reading_ && IsGood() && contents_.compare(position_, TokenLength(), label) == 0;
}

bool TextStream::PassBoundary() {
    if (!reading_ || boundary_.empty()) return false;
    // IsGood cannot drive this loop, as it stops at the boundary. With boundary [Next] and "3 4
    // [Next] 5" left, 3, 4 and the label are skipped and the next token is 5.
    for (;;) {
        while (position_ < contents_.size() && IsWhiteSpace(contents_[position_])) ++position_;
        if (position_ >= contents_.size()) return false;
        const bool boundary = AtBoundary();
        position_ += TokenLength();
        if (boundary) return true;
    }
}

void TextStream::ReportMissingValue() {
    // The failure is marked at each missing value, while the report below is made at most once per
    // open.
    MarkFailed();
    // Running into a boundary is the caller's to report: it knows what the
    // part of the file was.
    if (reportedEnd_ || (position_ < contents_.size() && AtBoundary())) return;
    reportedEnd_ = true;
    LogError("The data file \"%s\" ended before all its values were read.", name_.c_str());
}

// Only the form is judged, not the range: "-12" passes, "12.5" and a lone "-" do not, and a number
// too large for an int does.
bool TextStream::IsWholeInt(const char* token) {
    if (token == nullptr) return false;
    const char* c = token;
    if (*c == '+' || *c == '-') ++c;
    if (*c < '0' || *c > '9') return false;
    while (*c >= '0' && *c <= '9') ++c;
    return *c == '\0';
}

bool TextStream::IsWholeFloat(const char* token) {
    if (token == nullptr || *token == '\0') return false;
    char* end = nullptr;
    strtod_l(token, &end, ClassicLocale());
    return end != token && *end == '\0';
}

int TextStream::ParseInt(const char* token) {
    if (token == nullptr) return 0;
    const char* c = token;
    bool negative = false;
    if (*c == '+' || *c == '-') negative = *c++ == '-';
    long long value = 0;
    // The negative limit is one larger, so "-2147483648" reads exactly while "2147483648" becomes
    // 2147483647. Testing after each digit keeps the sum far within long long.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    for (; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        if (value > limit) {
            value = limit;
            // Too many digits: saturate, as strtol does.
            while (*c >= '0' && *c <= '9') ++c;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

float TextStream::ParseFloat(const char* token) {
    if (token == nullptr) return 0.0f;
    const double value = strtod_l(token, nullptr, ClassicLocale());
    // Outside the float range the conversion would be undefined: saturate.
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Tries 6 to 9 digits until the text reads back the same: 0.1f gives "0.1" at once, 16777216 needs
// 8.
std::string TextStream::FormatFloat(float value) {
    char buffer[64];
    // Six significant digits as before wherever they keep the value, so
    // existing files are written unchanged; more only where six would lose it.
    for (int precision = 6;; ++precision) {
        const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                                           std::chars_format::general, precision);
        const std::string text(buffer, written.ptr);
        // Nine significant digits identify any float, and a NaN never equals itself, so neither
        // needs a further try.
        if (precision >= 9 || std::isnan(value)) return text;
        float back = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // 0 and -0 compare equal, so the sign is compared as well.
        if (back == value && std::signbit(back) == std::signbit(value)) return text;
    }
}

// A token that is not wholly a number of the kind asked for still converts
// as far as it goes, but the read counts as a misread, and is reported
// unless the reader reports it itself (a checked read names its key).
int TextStream::ToInt(const char* token) {
    const int value = ParseInt(token);
    // A null token is no misread here. "12abc" yields 12 and marks the failure, even when quiet_
    // holds back the report.
    if (token != nullptr && !IsWholeInt(token)) {
        MarkFailed();
        if (!quiet_)
            LogError("The data file \"%s\": \"%s\" is not a whole number; %d is read.",
                     name_.c_str(), token, value);
    }
    return value;
}

float TextStream::ToFloat(const char* token) {
    const float value = ParseFloat(token);
    if (token != nullptr && !IsWholeFloat(token)) {
        MarkFailed();
        if (!quiet_)
            LogError("The data file \"%s\": \"%s\" is not a number; %g is read.", name_.c_str(),
                     token, double(value));
    }
    return value;
}

void TextStream::WriteInt(int value) {
    if (output_ == nullptr) return;
    std::fprintf(output_, "%d ", value);
}

void TextStream::WriteFloat(float value) {
    if (output_ == nullptr) return;
    // Going through FormatFloat rather than printf keeps a locale's decimal comma out of the file.
    const std::string text = FormatFloat(value) + ' ';
    std::fwrite(text.data(), 1, text.size(), output_);
}

void TextStream::WriteString(const char* text) {
    if (output_ == nullptr) return;
    std::fputs(text, output_);
    // The space separates this text from the next value; after a line end it is left out, so lines
    // do not begin with one.
    if (text[0] != '\n') std::fputc(' ', output_);
}

}  // namespace Vantorin
