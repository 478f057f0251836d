/*
 * Moves typed values between a data file's tokens and the program. Reading skips labels and
 * separators until a value token turns up, converts it, and appends the result to the file's cache
 * record in the list for its type. The checked reads are built on the plain ones and correct that
 * record when they refuse what was read. Open has to come first, since it sets the direction, the
 * name used in reports and the record. Texts that would not survive as one token are quoted on
 * writing and unquoted on reading.
 */
#include "core/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Assert.h"
#include "core/DataManager.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"

namespace Vantorin {

bool Stream::Open(Operation op, const std::string& name) {
    name_ = name;
    // Cleared before anything else, so a reopened stream cannot go on recording into the previous
    // file's entry.
    record_ = nullptr;
    failed_ = false;
    // Only reads are recorded: an entry made for a file being written would
    // stay empty and hide the file's values from every later reader.
    if (op == READ && RecordsReads() && DataManager::Exists())
        record_ = DataManager::Instance()->CreateFile(name);
    operation = op;
    const bool opened = OpenFile(name);
    VANTORIN_ASSERT(AssertError, !opened, "Stream failed to open a file (%s).", name.c_str());
    if (!opened && record_) {
        // A file that could not be read must not stay in the cache as an
        // empty copy: every later use would then silently read nothing.
        DataManager::Instance()->DeleteFile(name);
        record_ = nullptr;
    }
    return opened;
}

// The first character alone decides, so a label such as [Size] is skipped while -3 or a quoted
// text counts as a value.
bool Stream::IsValue(const char* token) {
    switch (token[0]) {
        case '[':
        case ',':
        case '\n':
        case '\t':
        case ' ':
            return false;
        default:
            return true;
    }
}

bool Stream::CanRead() {
    VANTORIN_ASSERT(AssertError, operation != READ, "Stream is not marked for input.");
    return operation == READ;
}

// With the tokens [Size] 3 , 4 the first call passes the label and returns 3, and the second
// passes the comma and returns 4.
const char* Stream::GetNextVariable() {
    for (;;) {
        const bool good = IsGood();
        VANTORIN_ASSERT(AssertError, !good,
                        "Stream requesting a variable when stream has already ended.");
        // A label read just before the end is not a value: the caller gets none.
        if (!good) break;
        const char* token = ReadToken();
        if (token == nullptr) break;
        if (IsValue(token)) return token;
    }
    ReportMissingValue();
    return nullptr;
}

template <class T>
Stream& Stream::ReadNumber(T& value, T (Stream::*convert)(const char*),
                           std::vector<T> DataFile::*recorded, const char* failure) {
    // Zeroed before any check, so a read refused for direction hands back 0 and not the caller's
    // old value.
    value = T();
    if (!CanRead()) return *this;
    const bool good = IsGood();
    VANTORIN_ASSERT(AssertError, !good, "%s", failure);
    (void)good;
    (void)failure;
    const char* token = GetNextVariable();
    value = (this->*convert)(token);
    // A token that was found is recorded even if it converted badly, which keeps the list in step
    // with the file; a missing token adds nothing.
    if (record_ && token) (record_->*recorded).push_back(value);
    return *this;
}

Stream& Stream::Read(int& value) {
    return ReadNumber(value, &Stream::ToInt, &DataFile::ints_, "Stream failed to read an integer.");
}

Stream& Stream::Read(float& value) {
    return ReadNumber(value, &Stream::ToFloat, &DataFile::floats_,
                      "Stream failed to read a float.");
}

namespace {

// Keeps the stream's misreads unreported while it lives, for a reader that
// reports them itself; the earlier setting comes back after.
class QuietReads {
public:
    explicit QuietReads(bool& quiet) : quiet_(quiet), before_(quiet) { quiet_ = true; }
    // Restores the earlier setting instead of clearing it, so one quiet scope may sit inside
    // another.
    ~QuietReads() { quiet_ = before_; }
    QuietReads(const QuietReads&) = delete;
    QuietReads& operator=(const QuietReads&) = delete;

private:
    bool& quiet_;
    const bool before_;
};

}  // namespace

Stream& Stream::ReadReportedByCaller(int& value) {
    const QuietReads quiet(quiet_);
    return Read(value);
}

Stream& Stream::Read(std::string& value) {
    value.clear();
    if (!CanRead()) return *this;
    const bool good = IsGood();
    VANTORIN_ASSERT(AssertError, !good, "Stream failed to read a string.");
    (void)good;
    const char* token = GetNextVariable();
    if (token == nullptr) {
        ReportMissingString();
        return *this;
    }
    value = token;
    // The cache gets the token as read, still quoted if it was; ReadText removes the quotes
    // afterwards.
    if (record_) record_->strings_.push_back(value);
    return *this;
}

Stream& Stream::Read(Vector3& value) {
    return Read(value.x).Read(value.y).Read(value.z);
}

namespace {

// The numbers as a data file shows them: x , y , z.
template <class T>
std::string Shown(const T* values, int count) {
    std::string text;
    char number[32];
    for (int i = 0; i < count; ++i) {
        // Six significant digits at most, so any number fits the buffer.
        std::snprintf(number, sizeof(number), "%g", double(values[i]));
        text += (i == 0 ? "" : " , ") + std::string(number);
    }
    return text;
}

}  // namespace

// All or nothing: the numbers go into a local array and reach the caller only if each passes. With
// 1 , 1 , 1 held, a range of 0 to 10 and 2 , -3 , 4 in the file, the check stops at -3, logs it as
// negative and keeps 1 , 1 , 1.
template <class T>
void Stream::ReadChecked(T* values, int count, const char* key, const Accepted& accepted,
                         std::vector<T> DataFile::*recorded) {
    // Four is the largest count that can be passed, as for a Vector4.
    T read[4] = {};
    // Where the entries recorded by these reads will begin, needed to correct them later.
    const size_t first = record_ ? (record_->*recorded).size() : 0;
    // Whether these reads found numbers, whatever happened before them.
    const bool failedBefore = failed_;
    failed_ = false;
    {
        const QuietReads quiet(quiet_);
        for (int i = 0; i < count; ++i) Read(read[i]);
    }
    const bool numbers = !failed_;
    // Brings back a failure from before this group, which clearing the flag had hidden.
    failed_ = failed_ || failedBefore;
    if (operation != READ) return;

    std::string why;
    for (int i = 0; i < count && numbers && why.empty(); ++i) {
        const double value = double(read[i]);
        char range[64];
        // Tested first, because a NaN fails every range comparison and would be reported as merely
        // out of range.
        if (!std::isfinite(value)) {
            why = std::string(key) + " is not a finite number (" + Shown(read, count) + ")";
        } else if (accepted.Holds(value) && std::fabs(value) <= Accepted::kLargestValue) {
            continue;
        } else if (value < 0.0 && accepted.low >= 0.0f) {
            // Only for ranges that start at zero or above; where negative numbers are allowed, the
            // message gives the range instead.
            why = std::string(key) + " " + Shown(read, count) + " is negative";
        } else {
            std::snprintf(range, sizeof(range),
                          accepted.aboveLow ? "above %g up to %g" : "%g to %g",
                          double(accepted.low), double(accepted.high));
            why = std::string(key) + " " + Shown(read, count) + " is not " + range;
        }
    }
    if (numbers && why.empty()) {
        std::copy(read, read + count, values);
        return;
    }
    if (!numbers) why = std::string(key) + " is missing or not a number";
    LogError("The data file \"%s\": %s; %s is kept.", name_.c_str(), why.c_str(),
             Shown(values, count).c_str());
    // The cache keeps what the component kept.
    if (record_ == nullptr) return;
    std::vector<T>& list = record_->*recorded;
    // Bounded by the list as well, since a missing token recorded nothing. If first is 5 and two
    // of three numbers were recorded, entries 5 and 6 take values[0] and values[1].
    for (size_t i = first; i < list.size() && i - first < size_t(count); ++i)
        list[i] = values[i - first];
}

Stream& Stream::ReadChecked(float& value, const char* key, const Accepted& accepted) {
    ReadChecked(&value, 1, key, accepted, &DataFile::floats_);
    return *this;
}

Stream& Stream::ReadChecked(int& value, const char* key, const Accepted& accepted) {
    ReadChecked(&value, 1, key, accepted, &DataFile::ints_);
    return *this;
}

Stream& Stream::ReadChecked(Vector3& value, const char* key, const Accepted& accepted) {
    // Filled with the present components, so a refused read writes the same vector back and the
    // log can show what was kept.
    float values[3] = {value.x, value.y, value.z};
    ReadChecked(values, 3, key, accepted, &DataFile::floats_);
    value = Vector3(values[0], values[1], values[2]);
    return *this;
}

Stream& Stream::ReadChecked(Vector2& value, const char* key, const Accepted& accepted) {
    float values[2] = {value.x, value.y};
    ReadChecked(values, 2, key, accepted, &DataFile::floats_);
    value = Vector2(values[0], values[1]);
    return *this;
}

Stream& Stream::ReadChecked(Vector4& value, const char* key, const Accepted& accepted) {
    float values[4] = {value.x, value.y, value.z, value.w};
    ReadChecked(values, 4, key, accepted, &DataFile::floats_);
    value = Vector4(values[0], values[1], values[2], values[3]);
    return *this;
}

namespace {
bool CanWrite(Stream::Operation operation) {
    VANTORIN_ASSERT(AssertError, operation == Stream::READ, "Stream is not marked for output.");
    return operation != Stream::READ;
}
}  // namespace

Stream& Stream::Write(int value) {
    if (CanWrite(operation)) WriteInt(value);
    return *this;
}

Stream& Stream::Write(float value) {
    if (CanWrite(operation)) WriteFloat(value);
    return *this;
}

Stream& Stream::Write(const std::string& text) {
    if (CanWrite(operation)) WriteString(text.c_str());
    return *this;
}

Stream& Stream::Write(const char* text) {
    // A null pointer is written as an empty string.
    if (CanWrite(operation)) WriteString(text ? text : "");
    return *this;
}

Stream& Stream::Write(const Vector3& value) {
    // The commas are written as strings of their own; reading passes over them as separators.
    return Write(value.x).Write(",").Write(value.y).Write(",").Write(value.z);
}

Stream& Stream::Write(const Vector2& value) {
    return Write(value.x).Write(",").Write(value.y);
}

// Whether the text would not read back as the one value it is.
bool Stream::NeedsQuotes(const std::string& text) {
    // An empty text leaves nothing to read, a leading bracket or comma would be skipped by
    // IsValue, and a leading quote would make Unquote decode it. A quote further in, as in a"b,
    // needs no quoting.
    if (text.empty() || text[0] == '"' || text[0] == '[' || text[0] == ',') return true;
    for (char c : text)
        if (IsWhiteSpace(c)) return true;
    return false;
}

std::string Stream::Quote(const std::string& text) {
    if (!NeedsQuotes(text)) return text;
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                // Doubled so that a backslash followed by n in the text does not come back as a
                // line break.
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + '"';
}

// Undoes Quote. False means an opening quote was never closed, and text then holds what was
// decoded up to the end. Characters after the closing quote are ignored.
bool Stream::Unquote(const std::string& value, std::string& text) {
    if (value.empty() || value[0] != '"') {
        // Copied with its backslashes untouched, because Quote escapes only inside quotes.
        text = value;
        return true;
    }
    text.clear();
    for (size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') return true;
        if (c != '\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        // Steps onto the escaped character, so the loop never sees an escaped quote as the closing
        // one.
        switch (value[++i]) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case '"':
            case '\\':
                text += value[i];
                break;
            default:
                // Not one of ours: kept as written.
                text += '\\';
                text += value[i];
        }
    }
    return false;
}

Stream& Stream::WriteText(const std::string& text) {
    return Write(Quote(text));
}

// A failed read leaves value empty, which unquotes to an empty text without a second report here.
Stream& Stream::ReadText(std::string& text) {
    std::string value;
    Read(value);
    if (!Unquote(value, text)) {
        LogError("The data file \"%s\" has a quoted text without its closing quote: %s",
                 name_.c_str(), value.c_str());
        MarkFailed();
    }
    return *this;
}

}  // namespace Vantorin
