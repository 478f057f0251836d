#pragma once

#include <cstdio>
#include <string>

#include "core/Stream.h"

namespace Vantorin {

// A stream over one .kvd file on disk. Carriage returns count as white space,
// so files with CR-LF line ends read the same as LF files, and numbers are
// converted the same whatever the user's locale.
class TextStream : public Stream {
public:
    TextStream() = default;
    ~TextStream() override;

    bool IsGood() override;
    bool OpenFile(const std::string& name) override;
    const char* ReadToken() override;
    // While reading: whether the next token is the label, so a reader can
    // take values only under its own label (a level's override is followed
    // by the object's other overrides).
    bool NextIsLabel(const std::string& label);
    int ToInt(const char* token) override;
    float ToFloat(const char* token) override;
    void WriteInt(int value) override;
    // The shortest text that reads back as the same float: the general format
    // with six significant digits, or more where six would lose the value.
    void WriteFloat(float value) override;
    void WriteString(const char* text) override;

    // Conversions of a token as the format defines them: leading sign and
    // digits (and for floats a fraction and an exponent), stopping at the
    // first character that does not fit; null or no number converts to 0.
    static int ParseInt(const char* token);
    static float ParseFloat(const char* token);
    static std::string FormatFloat(float value);
    // Whether the whole token is a number of that kind as the writers write it.
    static bool IsWholeInt(const char* token);
    static bool IsWholeFloat(const char* token);

    // While reading: the stream ends at every token equal to `label` (a
    // label, so never a value) until PassBoundary moves past it. A reader
    // that asks for more values than its part of the file holds then gets
    // none instead of the next part's.
    void SetBoundary(const std::string& label) { boundary_ = label; }
    // Skips whatever is left before the next boundary label and the label
    // itself; false when the file ends first.
    bool PassBoundary();

    // Ends writing: false, after a report, when something could not be
    // written. Nothing to end is true. The destructor ends writing too.
    bool Close();

protected:
    void ReportMissingValue() override;

private:
    // The length of the token at position_ (white space skipped before).
    size_t TokenLength() const;
    bool AtBoundary() const;

    // The whole file while reading; a token is cut out of it into token_.
    std::string contents_;
    size_t position_ = 0;
    // Each stream has its own token buffer: streams nest (a connector creates
    // objects while its own file is being read).
    std::string token_;
    std::FILE* output_ = nullptr;
    bool reading_ = false;
    bool reportedEnd_ = false;
    std::string boundary_;
};

}  // namespace Vantorin
