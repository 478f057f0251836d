/*
 * Checks how values travel between text files, a cache of them in memory and the streams that read
 * and write both. TextStream splits a file into tokens, skips labels and separators and converts
 * the rest; the first text read of a name also records the values it took in the cache. DataStream
 * replays or rewrites such a cached file, whose integers, floats and strings lie in separate
 * lists. A name already cached is not recorded again until the cache is emptied, so tests that
 * reuse a file name empty it in between. A misread gives a neutral value and marks the stream
 * until the mark is cleared.
 */
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "AssertRecorder.h"
#include "TempFolder.h"
#include "core/DataManager.h"
#include "core/DataStream.h"
#include "core/TextStream.h"

namespace Vantorin {
namespace {

class StreamTest : public ::testing::Test {
protected:
    // Writes `text` to `name` in the folder and empties the cache, so that
    // the next read takes the file as written: its path.
    std::string WriteAfresh(const char* name, const std::string& text) {
        const std::string path = folder_.Write(name, text);
        cache_.ReloadDataFiles();
        return path;
    }

    // The streams are not handed this cache, yet they record into it and read from it, so tests
    // can inspect or prepare its files directly.
    DataManager cache_;
    TempFolder folder_;
};

std::vector<float> ReadFloats(const std::string& path, int count) {
    TextStream stream;
    stream.Open(Stream::READ, path);
    std::vector<float> values(count);
    // Read assigns even when no value is left, so a file that is too short gives zeros at the end.
    for (float& value : values) stream.Read(value);
    return values;
}

TEST_F(StreamTest, TokenRules) {
    struct Case {
        const char* text;
        std::vector<float> expected;
    };
    // The first character decides: a token that starts with '[' or ',' is skipped whole, and the
    // rest are converted. In the label case "[A]", "[B]", ",x" and "[Label" are skipped, 7 is
    // read, "with]" converts to 0, then comes 8, and 9 is left unread.
    const Case cases[] = {
        {"[Position] 1 , 2 , 3 ", {1, 2, 3}},
        {"1 2 3", {1, 2, 3}},
        // A comma written against a number makes one token, which is skipped.
        {"1 ,2 3 4", {1, 3, 4}},
        // Without blanks the vector is one token and reads as its first number.
        {"1,2,3 4 5", {1, 4, 5}},
        // A label with a blank: its second word is a value (and no number).
        {"[A] [B] ,x 7 [Label with] 8 9", {7, 0, 8}},
        {"\t1\n\n2  \t 3", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        const std::string path = WriteAfresh("tokens.kvd", c.text);
        EXPECT_EQ(ReadFloats(path, 3), c.expected) << c.text;
    }
}

TEST_F(StreamTest, NumberConversions) {
    struct IntCase {
        const char* token;
        int expected;
    };
    // The leading part that forms a whole number counts and the rest is ignored, so "1.9" gives 1.
    // No digits give 0, and a number too large is held at the limit of int instead of wrapping.
    const IntCase ints[] = {{"12abc", 12},
                            {"abc", 0},
                            {"-3", -3},
                            {"+7", 7},
                            {"1.9", 1},
                            {"", 0},
                            {"99999999999", std::numeric_limits<int>::max()},
                            {"-99999999999", std::numeric_limits<int>::min()}};
    for (const IntCase& c : ints) EXPECT_EQ(TextStream::ParseInt(c.token), c.expected) << c.token;
    EXPECT_EQ(TextStream::ParseInt(nullptr), 0);

    struct FloatCase {
        const char* token;
        float expected;
    };
    // The comma is never a decimal sign: "1,5" stops at it and gives 1.
    const FloatCase floats[] = {{"1.5", 1.5f},        {"12abc", 12.f},  {"abc", 0.f},
                                {"-2.5e-2", -0.025f}, {".5", 0.5f},     {"1,5", 1.f},
                                {"+3", 3.f},          {"1e3x", 1000.f}, {"1.5708", 1.5708f}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(TextStream::ParseFloat(c.token), c.expected) << c.token;
    // Unlike an integer, a float that is too large becomes infinity and is not held at the largest
    // value.
    EXPECT_EQ(TextStream::ParseFloat("1e60"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(TextStream::ParseFloat(nullptr), 0.f);
}

TEST_F(StreamTest, NumbersIgnoreTheUserLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // The spelling of a locale's name differs between systems, so several are tried and the first
    // one installed is used.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    bool switched = false;
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name)) {
            switched = true;
            break;
        }
    // A setlocale call that fails changes nothing, so there is nothing to restore before skipping.
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // With a decimal comma in force, the C library's own conversions would stop at the point and
    // read 1, and would write "0,5".
    EXPECT_EQ(TextStream::ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(TextStream::FormatFloat(0.5f), "0.5");
    // The locale belongs to the whole process, so it must be put back for the tests that follow.
    // The checks above are EXPECTs, which do not return early, so this line is reached even when
    // they fail.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(StreamTest, CarriageReturnIsWhiteSpace) {
    const std::string lf =
        folder_.Write("lf.kvd", "[Position] 0 , 5.5 , -2 \n[Rotation] 0 , 0 , 1.5708 \nName \n");
    // In this file a carriage return stands directly against Name; if it were not white space it
    // would become part of the string.
    const std::string crlf = folder_.Write(
        "crlf.kvd", "[Position] 0 , 5.5 , -2 \r\n[Rotation] 0 , 0 , 1.5708 \r\nName\r\n");
    for (const std::string& path : {lf, crlf}) {
        TextStream stream;
        ASSERT_TRUE(stream.Open(Stream::READ, path));
        std::vector<float> values(6);
        for (float& value : values) stream.Read(value);
        std::string name;
        stream.Read(name);
        EXPECT_EQ(values, (std::vector<float>{0, 5.5f, -2, 0, 0, 1.5708f})) << path;
        EXPECT_EQ(name, "Name") << path;
        // The blank and line end after the name do not count as something left to read.
        EXPECT_FALSE(stream.IsGood());
    }
}

TEST_F(StreamTest, WritesValuesFollowedByOneBlank) {
    const std::string path = folder_.Path("out.kvd");
    {
        // The inner scope closes the stream before the file is read back.
        TextStream stream;
        ASSERT_TRUE(stream.Open(Stream::CREATE, path));
        stream.Write("[Position]")
            .Write(0.5f)
            .Write(",")
            .Write(-3)
            .Write("\n")
            .Write(std::string("Name"));
    }
    // The line break gets no blank of its own, otherwise Name would start with one on the new
    // line.
    EXPECT_EQ(folder_.Read("out.kvd"), "[Position] 0.5 , -3 \nName ");
}

TEST_F(StreamTest, FloatsReadBackExactly) {
    struct Case {
        float value;
        const char* text;
    };
    // Values that six significant digits keep are written as they always
    // were; the others get the digits they need and no more.
    const Case cases[] = {{0.5f, "0.5"},
                          {1.0f, "1"},
                          {-2.0f, "-2"},
                          {100000.f, "100000"},
                          {1e6f, "1e+06"},
                          {0.0001f, "0.0001"},
                          {1e-5f, "1e-05"},
                          {1.5708f, "1.5708"},
                          {12345.678f, "12345.678"},
                          {1.0000001f, "1.0000001"},
                          {0.1f, "0.1"},
                          {-0.0f, "-0"},
                          {16777216.f, "16777216"}};
    // 12345.678 shows the need for more digits: six would give 12345.7, which is another float.
    // 0.1 stays "0.1", because that already reads back as the same value.
    for (const Case& c : cases) EXPECT_EQ(TextStream::FormatFloat(c.value), c.text) << c.text;
    EXPECT_EQ(TextStream::FormatFloat(std::numeric_limits<float>::infinity()), "inf");

    // The fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bits, not random numbers, reach both signs and all sizes of float, including the
        // tiniest ones and infinity.
        uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        // NaN is not equal to itself, so the comparison below would fail even after a perfect
        // round trip.
        if (std::isnan(value)) continue;
        const std::string text = TextStream::FormatFloat(value);
        ASSERT_EQ(TextStream::ParseFloat(text.c_str()), value) << text;
    }
}

TEST_F(StreamTest, EachStreamHasItsOwnTokenBuffer) {
    const std::string outer = folder_.Write("outer.kvd", "alpha beta");
    const std::string inner = folder_.Write("inner.kvd", "gamma");
    TextStream first;
    first.Open(Stream::READ, outer);
    // The pointer leads into the stream's own buffer; the text is not copied.
    const char* token = first.ReadToken();
    {
        TextStream second;
        second.Open(Stream::READ, inner);
        EXPECT_STREQ(second.ReadToken(), "gamma");
    }
    // Compared before the first stream reads on. A buffer shared by all streams would now hold
    // "gamma".
    EXPECT_STREQ(token, "alpha");
    EXPECT_STREQ(first.ReadToken(), "beta");
}

TEST_F(StreamTest, FirstReadIsRecordedAndReplayedFromTheCache) {
    const std::string path = folder_.Write("thing.kvd", "[A] 4 [B] 2.5 , 7 [C] word 9 unread");
    {
        TextStream stream;
        ASSERT_TRUE(stream.Open(Stream::READ, path));
        int a = 0, c = 0;
        float b = 0, b2 = 0;
        std::string word;
        // Five values are taken in this order; "unread" is left in the file so that the recording
        // can be seen to leave it out.
        stream.Read(a).Read(b).Read(b2).Read(word).Read(c);
    }
    DataFile* file = cache_.GetFile(path);
    ASSERT_NE(file, nullptr);
    // Only what the reader took is recorded, each type in its own list.
    EXPECT_EQ(file->ints_, (std::vector<int>{4, 9}));
    EXPECT_EQ(file->floats_, (std::vector<float>{2.5f, 7}));
    EXPECT_EQ(file->strings_, (std::vector<std::string>{"word"}));

    // The file on disk now says something else, so a 4 below can come only from the cache and a 1
    // only from the file.
    folder_.Write("thing.kvd", "1 1 1 other 1");
    {
        DataStream stream;
        ASSERT_TRUE(stream.Open(Stream::READ, path));
        int a = 0, c = 0;
        float b = 0, b2 = 0;
        std::string word;
        stream.Read(a).Read(b).Read(b2).Read(word).Read(c);
        EXPECT_EQ(a, 4);
        EXPECT_EQ(b, 2.5f);
        EXPECT_EQ(b2, 7.f);
        EXPECT_EQ(word, "word");
        EXPECT_EQ(c, 9);
        // All recorded values have been taken, which ends a cached stream just as the end of the
        // text ends a file.
        EXPECT_FALSE(stream.IsGood());
    }
    // A second text read of a cached name records nothing.
    {
        TextStream stream;
        stream.Open(Stream::READ, path);
        // The name is in the cache already, so the stream has no file to record into and the first
        // recording stays as it was.
        EXPECT_EQ(stream.record_, nullptr);
    }
    cache_.ReloadDataFiles();
    EXPECT_EQ(cache_.GetFileCount(), 0u);
    // With the cache empty the changed text counts again: 1 where the recording had 4.
    EXPECT_EQ(ReadFloats(path, 1), std::vector<float>{1});
}

TEST_F(StreamTest, CachedWriteAndCreate) {
    DataFile* file = cache_.CreateFile("cached");
    ASSERT_NE(file, nullptr);
    // A name can be created once; the second attempt gives null and leaves the first file in
    // place.
    EXPECT_EQ(cache_.CreateFile("cached"), nullptr);
    file->ints_ = {1, 2};
    file->floats_ = {0.5f};
    file->strings_ = {"old"};
    {
        DataStream stream;
        ASSERT_TRUE(stream.Open(Stream::WRITE, "cached"));
        // WRITE replaces recorded values from the start of each list: 5 and 6 take the places of 1
        // and 2, "new" that of "old". The label, the comma and the line break are layout for text
        // files and are not stored as strings.
        stream.Write("[Label]").Write(5).Write(",").Write("new").Write(1.5f).Write(6).Write("\n");
    }
    EXPECT_EQ(file->ints_, (std::vector<int>{5, 6}));
    EXPECT_EQ(file->floats_, std::vector<float>{1.5f});
    EXPECT_EQ(file->strings_, std::vector<std::string>{"new"});

    AssertRecorder recorder;
    {
        // CREATE under a cached name fails; a fresh name appends.
        DataStream stream;
        // CREATE refuses a name already in use, whereas the WRITE above needs the file to be there
        // with its values.
        EXPECT_FALSE(stream.Open(Stream::CREATE, "cached"));
        DataStream fresh;
        ASSERT_TRUE(fresh.Open(Stream::CREATE, "TEMPORARY"));
        fresh.Write(3).Write(3).Write("x");
        // The values can be seen while the stream is still open: they go straight into the cached
        // file.
        EXPECT_EQ(cache_.GetFile("TEMPORARY")->ints_, (std::vector<int>{3, 3}));
    }
    cache_.DeleteFile("TEMPORARY");
    EXPECT_EQ(cache_.GetFile("TEMPORARY"), nullptr);
}

TEST_F(StreamTest, CachedWriteBeyondTheRecordedValuesStaysInside) {
    AssertRecorder recorder;
    cache_.CreateFile("short")->ints_ = {1};
    DataStream stream;
    ASSERT_TRUE(stream.Open(Stream::WRITE, "short"));
    // There is room for one integer and nothing else. The 2 replaces the 1; the 3, the float and
    // the string find no place and are dropped, and the lists do not grow.
    stream.Write(2).Write(3).Write(4.f).Write("s");
    EXPECT_EQ(cache_.GetFile("short")->ints_, std::vector<int>{2});
    EXPECT_TRUE(cache_.GetFile("short")->floats_.empty());
    // The texts of these reports are checked only in development builds, but the values above must
    // hold in every build.
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("More integers written than the data file (short) holds."));
    }
}

TEST_F(StreamTest, MissingFileGivesNeutralValuesAndReports) {
    AssertRecorder recorder;
    const std::string path = folder_.Path("missing.kvd");
    TextStream stream;
    EXPECT_FALSE(stream.Open(Stream::READ, path));
    // Starting values other than zero and the empty string show that a failed read really
    // overwrites its target.
    int i = 5;
    float f = 5;
    std::string s = "x";
    stream.Read(i).Read(f).Read(s);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(f, 0.f);
    EXPECT_EQ(s, "");
    // A file that could not be read is not left in the cache as empty.
    EXPECT_EQ(cache_.GetFile(path), nullptr);
    // Expected in every build, so it stands outside the development condition below.
    EXPECT_TRUE(recorder.Saw("Cannot open the data file \"" + path + "\" for reading."));
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("Stream failed to open a file (" + path + ")."));
        EXPECT_TRUE(recorder.Saw("Stream failed to read an integer."));
        EXPECT_TRUE(recorder.Saw("Stream failed to read a float."));
        EXPECT_TRUE(recorder.Saw("Stream failed to read a string."));
        EXPECT_TRUE(recorder.Saw("Stream requesting a variable when stream has already ended."));
    }
}

TEST_F(StreamTest, TruncatedFileReportsOnceAndNamesTheFile) {
    AssertRecorder recorder;
    const std::string path = folder_.Write("short.kvd", "[Position] 1 , 2 , ");
    TextStream stream;
    ASSERT_TRUE(stream.Open(Stream::READ, path));
    // The 9s would remain in any place that Read did not assign.
    std::vector<float> values(6, 9.f);
    for (float& value : values) stream.Read(value);
    EXPECT_EQ(values, (std::vector<float>{1, 2, 0, 0, 0, 0}));
    // Four of the six reads find nothing, yet the end of the file may be logged as an error once,
    // not four times.
    int errors = 0;
    for (const AssertInfo& info : recorder.Reports())
        if (info.condition == "LogError") {
            ++errors;
            EXPECT_NE(info.message.find(path), std::string::npos);
        }
    EXPECT_EQ(errors, 1);
    // What was read is recorded; the missing values are not.
    EXPECT_EQ(cache_.GetFile(path)->floats_, (std::vector<float>{1, 2}));
}

TEST_F(StreamTest, GarbageFileNeverReadsOutside) {
    AssertRecorder recorder;
    std::string garbage;
    // A fixed seed keeps the garbage the same in every run.
    std::mt19937 random(3);
    // Keeps the low byte of each random number, so zero bytes, quotes, brackets and line ends can
    // all turn up.
    for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>(random()));
    garbage += "[";  // a label at the very end
    const std::string path = folder_.Write("garbage.kvd", garbage);
    TextStream stream;
    ASSERT_TRUE(stream.Open(Stream::READ, path));
    // 6000 reads are more than the 4097 bytes could supply as tokens, so the loop goes on well
    // past the end of the file.
    for (int i = 0; i < 2000; ++i) {
        int n;
        float f;
        std::string s;
        stream.Read(n).Read(f).Read(s);
    }
    EXPECT_FALSE(stream.IsGood());
}

TEST_F(StreamTest, CachedReadOfAnExhaustedTypeIsNeutral) {
    AssertRecorder recorder;
    DataFile* file = cache_.CreateFile("Objects/Few.kvd");
    file->ints_ = {1};
    file->strings_ = {"a"};
    DataStream stream;
    ASSERT_TRUE(stream.Open(Stream::READ, "Objects/Few.kvd"));
    float f = 3;
    int i = 0, j = 3;
    std::string s, t = "t";
    // The float is asked for first although none was recorded; that must not use up the integer or
    // the string. The second integer and the second string then run out in the same way.
    stream.Read(f).Read(i).Read(s).Read(j).Read(t);
    EXPECT_EQ(f, 0.f);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(s, "a");
    EXPECT_EQ(j, 0);
    EXPECT_EQ(t, "");
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("No recorded float is left in the data file (Objects/Few.kvd)."));
        EXPECT_TRUE(
            recorder.Saw("No recorded integer is left in the data file (Objects/Few.kvd)."));
        EXPECT_TRUE(recorder.Saw("No recorded string is left in the data file (Objects/Few.kvd)."));
    }
}

TEST_F(StreamTest, WrongDirectionIsReported) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    const std::string path = folder_.Write("in.kvd", "1");
    TextStream in;
    in.Open(Stream::READ, path);
    in.Write(1);
    EXPECT_TRUE(recorder.Saw("Stream is not marked for output."));
    TextStream out;
    out.Open(Stream::WRITE, folder_.Path("out.kvd"));
    int value = 4;
    out.Read(value);
    // The refused read still assigns the neutral value, so the 4 is gone.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(recorder.Saw("Stream is not marked for input."));
    // Forgets the earlier reports, so that the next check concerns the deletion alone.
    recorder.Clear();
    cache_.DeleteFile("nothing");
    EXPECT_TRUE(recorder.Saw("Cannot delete a file (nothing) that does not exist."));
}

// A read that finds no value, or a value that is not wholly of the kind
// asked for, marks the stream; values read as written do not.
TEST_F(StreamTest, MisreadsMarkTheStream) {
    AssertRecorder recorder;
    struct Case {
        const char* text;
        char kind;  // 'i'nteger, 'f'loat or 's'tring
        bool failed;
    };
    // A token that is partly a number is converted and still counts as misread: "12abc" gives 12
    // with the mark. For a float the words nan and inf are proper values; for a string any token
    // will do, "7" included, but labels alone leave nothing to read.
    const Case cases[] = {
        {"12", 'i', false},        {"-7", 'i', false},   {"+3", 'i', false},
        {"12abc", 'i', true},      {"1.5", 'i', true},   {"Part.kvd", 'i', true},
        {"-", 'i', true},          {"", 'i', true},      {"[Label]", 'i', true},
        {"1.0000001", 'f', false}, {"-2", 'f', false},   {"1e+10", 'f', false},
        {"nan", 'f', false},       {"-inf", 'f', false}, {"12abc", 'f', true},
        {"five", 'f', true},       {"", 'f', true},      {"name", 's', false},
        {"7", 's', false},         {"", 's', true},      {"[Only] [Labels]", 's', true},
    };
    for (const Case& c : cases) {
        const std::string path = WriteAfresh("misread.kvd", c.text);
        TextStream stream;
        ASSERT_TRUE(stream.Open(Stream::READ, path));
        int i;
        float f;
        std::string text;
        if (c.kind == 'i') stream.Read(i);
        if (c.kind == 'f') stream.Read(f);
        if (c.kind == 's') stream.Read(text);
        EXPECT_EQ(stream.HasFailed(), c.failed) << c.kind << " '" << c.text << "'";
        // The mark stays until it is cleared here; reading a good value does not remove it.
        stream.ClearFailure();
        EXPECT_FALSE(stream.HasFailed());
    }

    // Cached values: asking for more of a type than was recorded.
    DataFile* file = cache_.CreateFile("Objects/Few.kvd");
    file->ints_ = {1};
    file->floats_ = {2};
    file->strings_ = {"a"};
    // Each kind gets a new stream, which starts again at the first recorded values and without the
    // mark left by the previous kind.
    for (char kind : {'i', 'f', 's'}) {
        DataStream stream;
        ASSERT_TRUE(stream.Open(Stream::READ, "Objects/Few.kvd"));
        int i;
        float f;
        std::string text;
        stream.Read(i).Read(f).Read(text);
        // Taking the last value of each type is no failure. Only asking for one more is.
        EXPECT_FALSE(stream.HasFailed());
        if (kind == 'i') stream.Read(i);
        if (kind == 'f') stream.Read(f);
        if (kind == 's') stream.Read(text);
        EXPECT_TRUE(stream.HasFailed()) << kind;
    }
}

TEST_F(StreamTest, AValueOfTheWrongKindIsReportedWithFileAndToken) {
    struct Case {
        const char* text;
        char kind;           // 'i'nteger, 'f'loat, 'c'hecked float
        const char* report;  // null: none
    };
    const Case cases[] = {
        {"abc", 'i', "\"abc\" is not a whole number; 0 is read."},
        {"1.5", 'i', "\"1.5\" is not a whole number; 1 is read."},
        {"five", 'f', "\"five\" is not a number; 0 is read."},
        {"2.5x", 'f', "\"2.5x\" is not a number; 2.5 is read."},
        {"12", 'i', nullptr},
        {"2.5", 'f', nullptr},
        // The checked read names its key instead, and only once.
        {"five", 'c', "[Speed] is missing or not a number; 3 is kept."},
    };
    for (const Case& c : cases) {
        const std::string path = WriteAfresh("wrongkind.kvd", c.text);
        TextStream stream;
        ASSERT_TRUE(stream.Open(Stream::READ, path));
        // Made after Open, so the count below covers the reading alone.
        AssertRecorder recorder;
        int i = 0;
        // The checked read keeps this 3 when the token is no number, where a plain read would put
        // 0 in its place.
        float f = 3.0f;
        if (c.kind == 'i') stream.Read(i);
        if (c.kind == 'f') stream.Read(f);
        if (c.kind == 'c') stream.ReadChecked(f, "[Speed]");
        // Exactly one report: a checked read must not add the plain read's complaint about the
        // token to its own.
        EXPECT_EQ(recorder.Count(), c.report ? 1u : 0u) << c.kind << " '" << c.text << "'";
        if (c.report) {
            EXPECT_EQ(recorder.Logged(c.report), 1) << c.kind << " '" << c.text << "'";
            // The same single report must also name the file.
            EXPECT_EQ(recorder.Logged("wrongkind.kvd"), 1) << c.text;
        }
    }
}

TEST_F(StreamTest, BoundaryEndsAPartOfTheFile) {
    AssertRecorder recorder;
    const std::string path =
        folder_.Write("parts.kvd", "[Part] 1 2 \n[Part] 3 four\n[Part]\n[Part] 5 ");
    TextStream stream;
    ASSERT_TRUE(stream.Open(Stream::READ, path));
    stream.SetBoundary("[Part]");
    // The file begins with the boundary itself, so nothing can be read until it has been passed.
    EXPECT_FALSE(stream.IsGood());
    ASSERT_TRUE(stream.PassBoundary());
    int a, b, c;
    // The first part holds 1 and 2. The third read meets the next "[Part]" and stops there with 0,
    // where an ordinary label would have been skipped and the 3 taken.
    stream.Read(a).Read(b).Read(c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // The next part's value is not taken.
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(stream.HasFailed());
    // The failed read did not use up the boundary, so it can still be passed.
    ASSERT_TRUE(stream.PassBoundary());
    // Passing a boundary is not relied on to remove the mark of the part before.
    stream.ClearFailure();
    stream.Read(a);
    EXPECT_EQ(a, 3);
    // What is left of a part is skipped; an empty part is one.
    ASSERT_TRUE(stream.PassBoundary());
    // The word "four" has been skipped and the third part is empty: no value, though it still has
    // to be passed like the others.
    EXPECT_FALSE(stream.IsGood());
    ASSERT_TRUE(stream.PassBoundary());
    stream.Read(a);
    EXPECT_EQ(a, 5);
    // After the fourth part no boundary follows, which is how a loop over the parts would end.
    EXPECT_FALSE(stream.PassBoundary());
    // Running into a boundary is not the end of the file.
    EXPECT_FALSE(recorder.Saw("ended before"));
}

// Free texts read back as written, through a file and through the cache,
// and the value after each is still the next one read; a word that reads
// back as itself is written as it is.
TEST_F(StreamTest, FreeTextsReadBackAsWritten) {
    struct Case {
        std::string text;
        const char* written;  // in the file
    };
    // Quotes are used for an empty text, for white space anywhere and for a text starting with a
    // quote, bracket or comma, since a plain token would be split, skipped or misread. Inside
    // quotes the quote, backslash and line ends are escaped, while a tab stays as it is. A quote
    // or backslash within a bare word needs nothing.
    const Case cases[] = {
        {"", "\"\""},
        {"word", "word"},
        {"Player2 Wins!", "\"Player2 Wins!\""},
        {"  spaced  out ", "\"  spaced  out \""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"\"", "\"\\\"\""},
        {"mid\"quote", "mid\"quote"},
        {"back\\slash", "back\\slash"},
        {"a \\ b", "\"a \\\\ b\""},
        {"line\nbreak\r\n", "\"line\\nbreak\\r\\n\""},
        {"tab\there", "\"tab\there\""},
        {"[label]", "\"[label]\""},
        {",comma", "\",comma\""},
    };
    for (const Case& c : cases) {
        const std::string path = folder_.Path("text.kvd");
        {
            TextStream out;
            ASSERT_TRUE(out.Open(Stream::WRITE, path));
            out.WriteText(c.text).Write(7);
        }
        // The text is followed by one blank like other values, outside the closing quote.
        EXPECT_EQ(folder_.Read("text.kvd"), std::string(c.written) + " 7 ") << c.written;
        cache_.ReloadDataFiles();
        // The order matters: round 0 reads the file and thereby records both values, and round 1
        // replays them from the cache.
        for (int cached = 0; cached < 2; ++cached) {
            DataStream fromCache;
            TextStream fromFile;
            // The cast gives both branches the common type Stream; the two stream classes could
            // not be joined in one expression without it.
            Stream& in = cached ? static_cast<Stream&>(fromCache) : fromFile;
            ASSERT_TRUE(in.Open(Stream::READ, path));
            // Not empty, so that the first case, an empty text, shows that the target really was
            // overwritten.
            std::string text = "stale";
            int next = 0;
            in.ReadText(text).Read(next);
            EXPECT_EQ(text, c.text) << c.written << " cached " << cached;
            // Shows that reading the text stopped exactly after its closing quote; a blank or
            // escape misjudged inside would shift the next value.
            EXPECT_EQ(next, 7) << c.written << " cached " << cached;
            EXPECT_FALSE(in.HasFailed()) << c.written << " cached " << cached;
        }
        DataStream copy;
        // This file lives only in the cache, so the text goes through memory without being written
        // as quoted text first.
        ASSERT_TRUE(copy.Open(Stream::CREATE, "Copy.kvd"));
        copy.WriteText(c.text).Write(7);
        DataStream back;
        ASSERT_TRUE(back.Open(Stream::READ, "Copy.kvd"));
        std::string text = "stale";
        int next = 0;
        back.ReadText(text).Read(next);
        EXPECT_EQ(text, c.text) << c.written << " copied";
        EXPECT_EQ(next, 7) << c.written << " copied";
        // CREATE refuses a cached name, so the next case could not open its copy if this one
        // stayed.
        cache_.DeleteFile("Copy.kvd");
    }

    // A quote left open ends with its line, reported and marked.
    AssertRecorder recorder;
    // The first line opens a quote and never closes it; a second quote stands alone at the end of
    // the file. The carriage return before the line end must not become part of the text.
    const std::string open = WriteAfresh("open.kvd", "\"Player2 Wins!\r\n5 \"");
    TextStream in;
    ASSERT_TRUE(in.Open(Stream::READ, open));
    std::string text;
    int next = 0;
    in.ReadText(text).Read(next);
    EXPECT_EQ(text, "Player2 Wins!");
    // The damage stays within its line, so the value on the next one is still read.
    EXPECT_EQ(next, 5);
    // Still marked although the 5 was read properly after the broken text.
    EXPECT_TRUE(in.HasFailed());
    EXPECT_TRUE(recorder.Saw("without its closing quote"));
    in.ClearFailure();
    // The quote at the end of the file has neither text nor a closing partner, so it gives an
    // empty text and sets the mark again.
    in.ReadText(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(in.HasFailed());
}

}  // namespace
}  // namespace Vantorin
