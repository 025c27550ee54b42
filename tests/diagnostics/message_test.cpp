/*
 * Checks how a message is put together and printed, both step by step and as a whole. A template's
 * pieces are joined with the printed parameters, the result is folded to lower case outside
 * protected spans, and its first letter is then raised. The step tests call these functions
 * directly, while the others raise a Request through endRunOn and read the captured standard
 * error. Those that go through the facility use MessageTest, which resets the shared counts and
 * settings, since a print limit reached in one test would silence the next.
 */
#include "diagnostics/message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/catalogue.h"
#include "diagnostics/diagnostics.h"
#include "support/captured_stream.h"

namespace vexlo::diagnostics {
namespace {

// A single mark without its partner, for building spans that are left open. protect places marks
// on both sides of its text.
const std::string kMark(1, kProtect);

// Standard error, captured.
class CapturedError : public testing_support::CapturedStream {
 public:
  CapturedError() : CapturedStream(2) {}
};

// Without a CR LF in the text, find gives npos and the whole text is returned, so a message
// lacking its line end still shows up in a comparison.
std::string firstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// The line a diagnostic prints, raised in a fresh facility.
std::string printedMessage(const Request& request) {
  // The capture has to exist before the request is raised and is read before it goes out of scope.
  // RunEnd is caught and dropped because only the wording matters here, and firstLine cuts off the
  // traceback and a record display.
  CapturedError captured;
  try {
    endRunOn(request);
  } catch (const RunEnd&) {
  }
  return firstLine(captured.text());
}

class MessageTest : public testing::Test {
 protected:
  void SetUp() override { resetForTesting(); }
  void TearDown() override { resetForTesting(); }
};

// --- Every catalogued message as printed. ---

struct MessageCase {
  // Becomes the suffix of the test's name, so it has to be unique in the list and made of letters,
  // digits and underscores.
  const char* name;
  Request request;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const MessageCase& c) { return out << c.name; }

// Builds a request without an input record or statement. The parameters must come in the order in
// which the template uses them.
Request request(int number, std::vector<Parameter> parameters) {
  return {
      Diagnostic{static_cast<std::int16_t>(number)}, std::move(parameters), {}, Statement::kNone};
}

Parameter unit(int number) { return Parameter::ofUnit(number); }
Parameter text(std::string t) { return Parameter::ofText(std::move(t)); }
Parameter real(float v) { return Parameter::ofReal(v); }

// I/O and C are protected and keep their capitals, while LIBRARY=FGETS is folded to lower case.
// The text ends after a comma and a blank because the unit parameter follows directly.
const std::string kIoError =
    "AN " + protect("I/O") + " ERROR WAS DETECTED (" + protect("C") + " LIBRARY=FGETS, ";

class CataloguedMessage : public MessageTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(CataloguedMessage, IsPrintedAsOneFoldedLine) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(printedMessage(c.request), c.expected);
}

// The expected texts are exact, down to missing blanks such as in "(1e39)is". Unit 5 appears as "
// 5" and 15 as it is. Protected text keeps its case: CreateFile stays as written while ERRNO
// becomes errno. Infinity and NaN keep their trailing blanks, because the field stays sixteen
// characters wide in front of the closing parenthesis.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CataloguedMessage,
    testing::Values(
        MessageCase{"EndOfFile", request(21, {unit(5)}),
                    "An endfile record was detected in a READ statement (unit= 5)."},
        MessageCase{"ReadOnly", request(22, {text("PERMISSION DENIED ("), unit(15)}),
                    "Permission denied (unit=15)."},
        MessageCase{"LowLevelCall",
                    request(22, {text("Permission denied (open, ERRNO=13, "), unit(15)}),
                    "Permission denied (open, errno=13, unit=15)."},
        MessageCase{"SystemService",
                    request(22, {text("The process cannot access the file (" +
                                      protect("CreateFile") + ", ERRNO=32, "),
                                 unit(15)}),
                    "The process cannot access the file (CreateFile, errno=32, unit=15)."},
        MessageCase{"LibraryCall", request(22, {text(kIoError), unit(5)}),
                    "An I/O error was detected (C library=fgets, unit= 5)."},
        MessageCase{"Directory", request(72, {unit(15)}),
                    "An I/O statement cannot be executed for a directory (unit=15)."},
        MessageCase{"RepeatCountTooLarge", request(171, {text("99999999999"), unit(5)}),
                    "Integer(kind=1), integer(kind=2) or integer(kind=4) number (99999999999)is "
                    "out of range "
                    "(unit= 5)."},
        MessageCase{"InvalidCharacter", request(173, {text(protect("x")), unit(5)}),
                    "Invalid decimal character x was detected (unit= 5)."},
        MessageCase{"InvalidCharacterUpperCase", request(173, {text(protect("X")), unit(5)}),
                    "Invalid decimal character X was detected (unit= 5)."},
        MessageCase{"RealOutOfRange", request(176, {text("1E39"), unit(5)}),
                    "Real number (1e39)is out of range (unit= 5)."},
        MessageCase{
            "CharacterConstant", request(182, {unit(5)}),
            "A LIST-DIRECTED input data item for a non-character list item is a character constant "
            "(unit= 5)."},
        MessageCase{"ComplexConstant", request(184, {unit(5)}),
                    "An invalid complex constant was detected in LIST-DIRECTED or NAMELIST input "
                    "data (unit= 5)."},
        MessageCase{"RepeatCount", request(185, {unit(5)}),
                    "The invalid REPEAT count was detected in LIST-DIRECTED or NAMELIST input data "
                    "(unit= 5)."},
        MessageCase{"SineArgument", request(202, {real(1.0e6f)}),
                    "In SIN(x) or COS(x), ABS(x).ge.8.23e+05 (x= 0.100000000e+07)."},
        MessageCase{"SineInfinity", request(202, {real(std::numeric_limits<float>::infinity())}),
                    "In SIN(x) or COS(x), ABS(x).ge.8.23e+05 (x=inf             )."},
        MessageCase{"SineMinusInfinity",
                    request(202, {real(-std::numeric_limits<float>::infinity())}),
                    "In SIN(x) or COS(x), ABS(x).ge.8.23e+05 (x=-inf            )."},
        MessageCase{"SineNaN", request(202, {real(std::numeric_limits<float>::quiet_NaN())}),
                    "In SIN(x) or COS(x), ABS(x).ge.8.23e+05 (x=nan             )."},
        MessageCase{"SquareRootArgument", request(226, {real(-0.25f)}),
                    "In SQRT(x), x.lt.0.0 (x=-0.250000000e+00)."}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Unlike the messages raised through endRunOn in these tests, the startup warning starts with its
// identifier. The capital then goes to the first letter after the identifier, not to the j.
TEST_F(MessageTest, StartupWarningCarriesTheIdentifier) {
  CapturedError captured;
  reportStartupWarning(Diagnostic::kInvalidRunTimeOption);
  EXPECT_EQ(captured.text(), "jwe0909i-w An invalid run-time option was detected.\r\n");
}

// --- The file-name setting. ---

struct FileNameCase {
  bool setting;
  Parameter unit;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const FileNameCase& c) {
  return out << "setting " << c.setting << " unit " << c.unit.unit << " file \"" << c.unit.fileName
             << "\"";
}

class FileNameSetting : public MessageTest, public testing::WithParamInterface<FileNameCase> {};

// The name goes with the unit's connection: the same number without one
// (standard input known as unit 15) is shown without a name.
TEST_P(FileNameSetting, NamesTheFileTheUnitIsConnectedTo) {
  const FileNameCase& c = GetParam();
  Settings settings;
  // The setting alone does not bring out a name; the unit parameter has to carry one as well. All
  // four combinations go through the same request 22.
  settings.fileNameSetting = c.setting;
  configure(settings);
  EXPECT_EQ(printedMessage(request(22, {text("PERMISSION DENIED ("), c.unit})), c.expected);
}

// The name is not protected, so VEXLO.OUT is printed as vexlo.out. It follows the unit after a
// comma without a blank, and the padding of a single-digit unit is kept.
INSTANTIATE_TEST_SUITE_P(
    Units, FileNameSetting,
    testing::Values(FileNameCase{true, Parameter::ofUnitConnectedTo(15, "VEXLO.OUT"),
                                 "Permission denied (unit=15,file=vexlo.out)."},
                    FileNameCase{false, Parameter::ofUnitConnectedTo(15, "VEXLO.OUT"),
                                 "Permission denied (unit=15)."},
                    FileNameCase{true, Parameter::ofUnit(15), "Permission denied (unit=15)."},
                    FileNameCase{true, Parameter::ofUnit(5), "Permission denied (unit= 5)."}));

// --- Folding and capitalising. ---

struct FoldCase {
  std::string text;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const FoldCase& c) {
  std::string shown;
  // The protecting byte is not printable text, so a failing case shows it as <FF> and the span
  // limits can be read in the test output.
  for (char ch : c.text) shown += ch == kProtect ? std::string("<FF>") : std::string(1, ch);
  return out << '"' << shown << '"';
}

class Folding : public testing::TestWithParam<FoldCase> {};

TEST_P(Folding, LowersOutsideProtectedSpans) {
  EXPECT_EQ(foldCase(GetParam().text), GetParam().expected);
}

// The marks steer the folding and are dropped from the result. With AB and EF protected and CD and
// GH not, ABCDEFGH comes out as ABcdEFgh. An empty span adds nothing and leaves the text after it
// subject to folding.
INSTANTIATE_TEST_SUITE_P(
    Rules, Folding,
    testing::Values(FoldCase{"", ""}, FoldCase{"ABCXYZ", "abcxyz"},
                    FoldCase{"already lower", "already lower"},
                    // Only A to Z change: the neighbours of the range and other bytes stay.
                    FoldCase{"@[`{09.,=()", "@[`{09.,=()"}, FoldCase{"\xC9\xE9", "\xC9\xE9"},
                    FoldCase{"IN " + protect("SQRT") + "(X)", "in SQRT(x)"},
                    FoldCase{protect("AB") + "CD" + protect("EF") + "GH", "ABcdEFgh"},
                    FoldCase{protect("") + "AB", "ab"},
                    // A span left open runs to the end of the text.
                    FoldCase{"AB" + kMark + "CD EF", "abCD EF"}, FoldCase{kMark, ""}));

// Joining leaves case and marks untouched, so the marks around Q still count when the joined text
// is folded afterwards. Folding the parameters before joining would drop the marks, and a later
// fold would turn Q into q.
TEST(Joining, ParametersBringTheirOwnSpans) {
  const std::string_view pieces[] = {"INVALID DECIMAL CHARACTER ", " WAS DETECTED (UNIT=", ")."};
  const std::string parameters[] = {protect("Q"), " 5"};
  const std::string joined = joinTemplate(pieces, parameters);
  EXPECT_EQ(joined, "INVALID DECIMAL CHARACTER " + protect("Q") + " WAS DETECTED (UNIT= 5).");
  EXPECT_EQ(foldCase(joined), "invalid decimal character Q was detected (unit= 5).");
}

// Pieces alternate with parameters while parameters remain.
TEST(Joining, PiecesWithoutParametersStandAlone) {
  const std::string_view pieces[] = {"A", "B", "C"};
  const std::string one[] = {"1"};
  // One parameter for three pieces is used after the first piece, and the remaining pieces follow
  // one another. With as many parameters as pieces, the last parameter comes after the last piece.
  EXPECT_EQ(joinTemplate(pieces, one), "A1BC");
  const std::string three[] = {"1", "2", "3"};
  EXPECT_EQ(joinTemplate(pieces, three), "A1B2C3");
}

struct CapitaliseCase {
  std::string text;
  // The index at which the search for the letter starts. The value 11 used below is the length of
  // the identifier, blank included.
  std::size_t from;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const CapitaliseCase& c) {
  return out << '"' << c.text << '"';
}

class Capitalising : public testing::TestWithParam<CapitaliseCase> {};

TEST_P(Capitalising, RaisesTheFirstLetterOnly) {
  // capitalise changes the string in place, so a copy of the parameter is made; GetParam returns a
  // const reference.
  std::string text = GetParam().text;
  capitalise(text, GetParam().from);
  EXPECT_EQ(text, GetParam().expected);
}

// Blanks from the start index on are skipped: with two extra blanks after the identifier, the
// search begins at index 11 and raises the a at index 13. A first character that is no letter ends
// the search, so "(x)" stays as it is. An index equal to the length changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, Capitalising,
    testing::Values(CapitaliseCase{"in sqrt", 0, "In sqrt"}, CapitaliseCase{"In", 0, "In"},
                    CapitaliseCase{"", 0, ""}, CapitaliseCase{"(x)", 0, "(x)"},
                    CapitaliseCase{"jwe0909i-w an invalid", 11, "jwe0909i-w An invalid"},
                    CapitaliseCase{"jwe0909i-w   an", 11, "jwe0909i-w   An"},
                    CapitaliseCase{"jwe0909i-w ", 11, "jwe0909i-w "}));

// The eleven characters are jwe, the number padded with zeros to four digits, i and a hyphen, the
// severity letter and a blank. The letter comes from the severity passed in, not from the number:
// 19 and 911 both get u here.
TEST(Identifier, IsElevenCharactersWithTheSeverityLetter) {
  EXPECT_EQ(identifier(Diagnostic{909}, kWarning), "jwe0909i-w ");
  EXPECT_EQ(identifier(Diagnostic{911}, kUnrecoverable), "jwe0911i-u ");
  EXPECT_EQ(identifier(Diagnostic{19}, kUnrecoverable), "jwe0019i-u ");
  EXPECT_EQ(identifier(Diagnostic{226}, kError), "jwe0226i-e ");
  EXPECT_EQ(identifier(Diagnostic{21}, kSerious), "jwe0021i-s ");
  EXPECT_EQ(identifier(Diagnostic{5}, kInfo), "jwe0005i-i ");
}

// --- Parameters. ---

TEST(PrintedUnit, SingleDigitsGetALeadingBlank) {
  // Units 0 to 9 are widened to two characters, and larger numbers take the room they need, up to
  // the largest int.
  for (int unit = 0; unit <= 9; ++unit)
    EXPECT_EQ(printedUnit(unit, std::nullopt), " " + std::to_string(unit));
  EXPECT_EQ(printedUnit(10, std::nullopt), "10");
  EXPECT_EQ(printedUnit(15, std::nullopt), "15");
  EXPECT_EQ(printedUnit(2147483647, std::nullopt), "2147483647");
  // printedUnit leaves the case of the name to the later fold, so these two results are folded
  // before they are compared.
  EXPECT_EQ(foldCase(printedUnit(15, std::string_view("VEXLO.OUT"))), "15,file=vexlo.out");
  EXPECT_EQ(foldCase(printedUnit(6, std::string_view("Out"))), " 6,file=out");
}

struct RealCase {
  float value;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const RealCase& c) { return out << c.value; }

class PrintedReal : public testing::TestWithParam<RealCase> {};

TEST_P(PrintedReal, IsTheSixteenCharacterExponentForm) {
  // This is the parameter before folding, hence the capital E and the spellings Inf and NaN. The
  // printed message shows them in lower case.
  const std::string printed = printedParameter(Parameter::ofReal(GetParam().value), std::nullopt);
  EXPECT_EQ(printed, GetParam().expected);
  EXPECT_EQ(printed.size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PrintedReal,
    testing::Values(RealCase{1.0e6f, " 0.100000000E+07"}, RealCase{-0.25f, "-0.250000000E+00"},
                    RealCase{std::numeric_limits<float>::infinity(), "Inf             "},
                    RealCase{-std::numeric_limits<float>::infinity(), "-Inf            "},
                    RealCase{std::numeric_limits<float>::quiet_NaN(), "NaN             "},
                    RealCase{-std::numeric_limits<float>::quiet_NaN(), "-NaN            "}));

// Text parameters are neither padded nor folded at this point, and their protecting marks stay in
// place for the fold of the whole message.
TEST(PrintedText, IsItsCharactersAsTheyStand) {
  EXPECT_EQ(printedParameter(Parameter::ofText("1E39"), std::nullopt), "1E39");
  EXPECT_EQ(printedParameter(Parameter::ofText(protect("x")), std::nullopt), protect("x"));
  EXPECT_EQ(printedParameter(Parameter::ofText(""), std::nullopt), "");
}

// --- Traceback and record display. ---

TEST(Traceback, MainProgramLineIsTwentySevenCharacters) {
  // The 17 characters up to the name, a field of 8 and two blanks make 27. _MAIN__ has seven
  // characters, so three blanks follow it.
  EXPECT_EQ(tracebackLine("_MAIN__"), " Error occurs at _MAIN__   ");
  EXPECT_EQ(tracebackLine("_MAIN__").size(), 27u);
}

struct TracebackCase {
  std::size_t nameLength;
  std::size_t lineLength;
};

std::ostream& operator<<(std::ostream& out, const TracebackCase& c) {
  return out << "name of " << c.nameLength;
}

class TracebackWidth : public testing::TestWithParam<TracebackCase> {};

// " Error occurs at", a blank, the name padded to 8 (or 31, or not at all)
// and two blanks.
TEST_P(TracebackWidth, PadsTheNameToItsField) {
  const std::string name(GetParam().nameLength, 'N');
  const std::string line = tracebackLine(name);
  // The length alone would not show where the padding went. The next two checks make sure that the
  // name starts at index 17 and that nothing but blanks follows it.
  EXPECT_EQ(line.size(), GetParam().lineLength);
  EXPECT_EQ(line.substr(0, 17 + name.size()), " Error occurs at " + name);
  EXPECT_EQ(line.find_first_not_of(' ', 17 + name.size()), std::string::npos);
}

// The lengths sit on both sides of each step. A name of 8 gives 17 + 8 + 2 = 27, and one of 9
// moves to the field of 31 and gives 17 + 31 + 2 = 50. A name of 32 is longer than both fields and
// gives 17 + 32 + 2 = 51, with nothing cut off.
INSTANTIATE_TEST_SUITE_P(Names, TracebackWidth,
                         testing::Values(TracebackCase{1, 27}, TracebackCase{7, 27},
                                         TracebackCase{8, 27}, TracebackCase{9, 50},
                                         TracebackCase{20, 50}, TracebackCase{31, 50},
                                         TracebackCase{32, 51}, TracebackCase{40, 59}));

TEST(RecordDisplay, PositionAndMarkerLines) {
  EXPECT_EQ(positionLine(2), "(the relative position causing an error in a record = 2 )");
  EXPECT_EQ(positionLine(0), "(the relative position causing an error in a record = 0 )");
  EXPECT_EQ(positionLine(123), "(the relative position causing an error in a record = 123 )");
  // Positions in a line of any length: nothing wraps at 32 bits.
  EXPECT_EQ(positionLine(2147483664),
            "(the relative position causing an error in a record = "
            "2147483664 )");
  EXPECT_EQ(positionLine(std::numeric_limits<std::uint64_t>::max()),
            "(the relative position causing an error in a record = 18446744073709551615 )");
  // The offset counts from zero: two blanks put the marker under the third character, and offset 0
  // puts it under the first.
  EXPECT_EQ(markerLine(2), "  ?");
  EXPECT_EQ(markerLine(0), "?");
}

// The record display of 173 as it appears after the message line.
TEST_F(MessageTest, InvalidCharacterShowsTheRecordWithItsMarker) {
  CapturedError captured;
  // The display comes between the message and the traceback: the position, the record and then the
  // marker. In "45x" the x has offset 2, both in the piece shown and in the line, so the two
  // values of OffendingCharacter agree.
  EXPECT_THROW(endRunOn({Diagnostic{173},
                         {text(protect("x")), unit(5)},
                         InputRecord{"45x", OffendingCharacter{2, 2}},
                         Statement::kRead}),
               RunEnd);
  EXPECT_EQ(captured.text(),
            "Invalid decimal character x was detected (unit= 5).\r\n"
            "(the relative position causing an error in a record = 2 )\r\n"
            "45x\r\n"
            "  ?\r\n"
            " Error occurs at _MAIN__   \r\n");
}

// A long line is shown by the piece that holds the character: the marker
// stands under it in the piece, the position counts from the line's start.
TEST_F(MessageTest, PieceOfALongLineIsShownWithThePositionInTheLine) {
  CapturedError captured;
  // The first value, 3, is the offset in the piece and gives the marker its three blanks. The
  // second, 8193, is the offset in the whole line, so this piece starts at offset 8190. Swapping
  // the two would push the marker far to the right of the record.
  EXPECT_THROW(endRunOn({Diagnostic{173},
                         {text(protect("x")), unit(5)},
                         InputRecord{"  4x", OffendingCharacter{3, 8193}},
                         Statement::kRead}),
               RunEnd);
  EXPECT_EQ(captured.text(),
            "Invalid decimal character x was detected (unit= 5).\r\n"
            "(the relative position causing an error in a record = 8193 )\r\n"
            "  4x\r\n"
            "   ?\r\n"
            " Error occurs at _MAIN__   \r\n");
}

// The record is shown as read: no folding.
TEST_F(MessageTest, ComplexConstantShowsTheRecordOnly) {
  CapturedError captured;
  // Without an OffendingCharacter the record stands alone, with no position line above it and no
  // marker below. ABC keeps its capitals although it is not protected, because the record does not
  // pass through the fold.
  EXPECT_THROW(
      endRunOn(
          {Diagnostic{184}, {unit(5)}, InputRecord{"(45,0) ABC", std::nullopt}, Statement::kRead}),
      RunEnd);
  EXPECT_EQ(captured.text(),
            "An invalid complex constant was detected in LIST-DIRECTED or NAMELIST input data "
            "(unit= 5).\r\n"
            "(45,0) ABC\r\n"
            " Error occurs at _MAIN__   \r\n");
}

// A record handed with a diagnostic that does not show one is not shown.
TEST_F(MessageTest, RecordIsShownOnlyForEntriesThatShowIt) {
  CapturedError captured;
  // Whether a record is displayed depends on the catalogue entry, not on the request. A caller may
  // hand over a record with 176, and the output is the message and the traceback.
  EXPECT_THROW(endRunOn({Diagnostic{176},
                         {text("1E39"), unit(5)},
                         InputRecord{"1E39", OffendingCharacter{3, 3}},
                         Statement::kRead}),
               RunEnd);
  EXPECT_EQ(captured.text(),
            "Real number (1e39)is out of range (unit= 5).\r\n"
            " Error occurs at _MAIN__   \r\n");
}

// With true, the line goes through the same steps as a message: PROGRAM is folded and gets its
// capital back, while the protected COMPLETED stays as it is. With false, the case is left alone,
// but a newline inside the text still becomes CR LF.
TEST_F(MessageTest, WrittenLinesAreFoldedOnlyWhenAsked) {
  CapturedError captured;
  writeLine("Program Completed\nPress Enter to Continue.", false);
  writeLine("PROGRAM " + protect("COMPLETED"), true);
  EXPECT_EQ(captured.text(),
            "Program Completed\r\nPress Enter to Continue.\r\n"
            "Program COMPLETED\r\n");
}

}  // namespace
}  // namespace vexlo::diagnostics
