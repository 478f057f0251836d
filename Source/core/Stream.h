#pragma once

#include <string>
#include <vector>

namespace Vantorin {

class DataFile;
class Vector2;
class Vector3;
struct Vector4;

// The numbers a reader can use for one of its values. Whatever the range,
// a checked read refuses a number that is not finite or beyond
// kLargestValue: "nan" and "inf" spread into every sum they join, and no
// position, size, force or time of the game comes near 1e9, whose products
// of three stay finite.
struct Accepted {
    static constexpr float kLargestValue = 1e9f;

    float low = -kLargestValue;
    float high = kLargestValue;
    // Whether the low end itself is refused (a size or a time that must be
    // above 0).
    bool aboveLow = false;

    bool Holds(double value) const {
        return value <= double(high) && (aboveLow ? value > double(low) : value >= double(low));
    }
};
// Any finite number within the largest value.
inline constexpr Accepted kAnyNumber{};
// A time, size or count: 0 or more.
inline constexpr Accepted kNotNegative{0.0f, Accepted::kLargestValue};
// A size or a time that must be above 0.
inline constexpr Accepted kPositive{0.0f, Accepted::kLargestValue, true};

// Reader and writer of .kvd data: a flat sequence of white-space separated
// values. Tokens that begin with '[' are labels for the human reader and
// tokens that begin with ',' are separators; both are skipped, so values are
// taken strictly by order. Every component reads exactly the sequence of
// values its own write produces.
//
// A free text (a message, a name of a file, font or texture) goes through
// WriteText and ReadText. One that reads back as the one value it is (a word
// that does not begin with '"', '[' or ',') is written as it is; any other
// (empty, with white space, or beginning with one of those) is written
// between double quotes, with \" for a quote, \\ for a backslash and \n, \r
// for the line ends, so a quoted text never runs past its line.
class Stream {
public:
    enum Operation { READ = 0, WRITE = 1, CREATE = 2 };

    Stream() = default;
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Whether another value may follow (a text stream skips white space here).
    virtual bool IsGood() = 0;
    virtual bool OpenFile(const std::string& name) = 0;
    // The next raw token, or null when there is none. Valid until the next
    // read of this stream.
    virtual const char* ReadToken() = 0;
    virtual int ToInt(const char* token) = 0;
    virtual float ToFloat(const char* token) = 0;
    virtual void WriteInt(int value) = 0;
    virtual void WriteFloat(float value) = 0;
    virtual void WriteString(const char* text) = 0;

    // Opens the stream. A read of a name the cache does not hold yet records
    // every value read into a fresh cache entry, so later readers need no disk.
    bool Open(Operation operation, const std::string& name);

    // Typed reads. A read that finds no value yields 0, 0.0 or "" after a report.
    Stream& Read(int& value);
    Stream& Read(float& value);
    Stream& Read(std::string& value);
    // Three floats x, y, z; written as x , y , z.
    Stream& Read(Vector3& value);
    // A read of one of a component's values that refuses what the component
    // cannot use: a token that is no number, or a number outside `accepted`
    // (see Accepted; a vector is refused whole), with a report naming the
    // file and `key`. A refused value keeps what it held (its default, or
    // the archetype's value under a level's override), and so does the
    // cache's copy of the file, so later readers from the cache get the
    // same.
    // A read of a number whose misread the caller reports itself (see HasFailed).
    Stream& ReadReportedByCaller(int& value);
    Stream& ReadChecked(float& value, const char* key, const Accepted& accepted = kAnyNumber);
    Stream& ReadChecked(int& value, const char* key, const Accepted& accepted = kAnyNumber);
    Stream& ReadChecked(Vector3& value, const char* key, const Accepted& accepted = kAnyNumber);
    Stream& ReadChecked(Vector2& value, const char* key, const Accepted& accepted = kAnyNumber);
    // A colour: red, green, blue, alpha.
    Stream& ReadChecked(Vector4& value, const char* key, const Accepted& accepted = kAnyNumber);
    Stream& Write(int value);
    Stream& Write(float value);
    Stream& Write(const std::string& text);
    Stream& Write(const char* text);
    Stream& Write(const Vector3& value);
    Stream& Write(const Vector2& value);
    // A free text, quoted when it must be (see above). A quoted value that
    // ends with its line before its closing quote reads as far as it goes
    // and marks the stream failed, with a report.
    Stream& WriteText(const std::string& text);
    Stream& ReadText(std::string& text);
    // The text as WriteText writes it, and back; Unquote leaves a value that
    // is not quoted as it is and is false for one whose closing quote is
    // missing.
    static std::string Quote(const std::string& text);
    static bool Unquote(const std::string& value, std::string& text);

    // The next token that is a value, or null when the stream has ended.
    const char* GetNextVariable();

    // Whether some read since opening (or the last ClearFailure) found no
    // value, or a value that is not of the type asked for, or a reader marked
    // the values as unacceptable: the values were not read as they were
    // written. Reads go on as before; callers that must not take a misread
    // for a success (level loading, cloning) check it.
    bool HasFailed() const { return failed_; }
    void MarkFailed() { failed_ = true; }
    void ClearFailure() { failed_ = false; }

    const std::string& GetName() const { return name_; }

    DataFile* record_ = nullptr;
    Operation operation = READ;

protected:
    // False for a label ('['), a separator (',') and white space: the tokens
    // that only dress the values for the human reader.
    static bool IsValue(const char* token);
    // What separates values.
    static bool IsWhiteSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    // Whether reads through this stream are recorded into the cache (a replay
    // of cached values never needs recording).
    virtual bool RecordsReads() const { return true; }
    // Called whenever a read found no value where one was expected.
    virtual void ReportMissingValue() {}
    // Called when a string read found none.
    virtual void ReportMissingString() {}

    std::string name_;
    // Set while a checked read, or a caller that reports a misread itself,
    // reads: a value of the wrong kind is then not reported here.
    bool quiet_ = false;

private:
    bool CanRead();
    // A typed read of a number: the stream's conversion of the next value,
    // recorded into the cache's list of that type.
    template <class T>
    Stream& ReadNumber(T& value, T (Stream::*convert)(const char*),
                       std::vector<T> DataFile::*recorded, const char* failure);
    static bool NeedsQuotes(const std::string& text);
    // The checked read of `count` numbers into `values`, all or none.
    template <class T>
    void ReadChecked(T* values, int count, const char* key, const Accepted& accepted,
                     std::vector<T> DataFile::*recorded);

    bool failed_ = false;
};

}  // namespace Vantorin
