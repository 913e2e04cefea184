// Small configuration-language sources with what the parser makes of them.
// The parser tests check every row; the fuzz target starts from the sources.
#pragma once

#include <string>
#include <vector>

// Holds a table of short sources, each with the return value, the printed text and the tree that
// parsing it must give. A user of the table walks the rows, parses each source with the row's
// verbose setting and compares all three results; a user that needs just inputs can take the
// sources alone. The rows go from plain statements to blanks, comments, line counting, lists,
// numbers and unusual bytes. Many of them fix surprising behaviour, so a change to the parser that
// looks harmless may show up here.
struct ConfigCase {
    const char* name;
    // A std::string and not a character pointer, because some sources contain a zero byte. Those
    // rows use the s suffix, which keeps the full length; a plain literal would be cut at the
    // zero.
    std::string source;
    int result;
    // Empty for most rows, as syntax errors are printed only with verbose set: compare
    // SyntaxErrorVerbose with SyntaxErrorQuiet. The messages for a statement that is too long and
    // for an unclosed block comment appear without it.
    std::string output;  // standard output
    // The tree: [name]= values ; for a variable, each value (kind "text" int
    // float); [name]{ ... } for a class, variables first.
    std::string dump;
    // Last and with a default, so that a row can leave it out; the few rows that check the trace
    // end in 1.
    int verbose = 0;
};

inline std::string Blanks(size_t count) { return std::string(count, ' '); }

// The table is made on the first call and then shared: a static inside an inline function is one
// object for the whole program, even when several source files include this header.
inline const std::vector<ConfigCase>& ConfigCases() {
    using namespace std::string_literals;
    // A failing row still lists what was read before the failure: "x=1;}" gives -1 and keeps x.
    // The kind of a value follows from its number, not its spelling: "5." is 2 because nothing is
    // lost as an integer, "2.5" is 3, and "abc" is 1 with both numbers 0. The integer is taken
    // from the float, so 16777217 becomes 16777216 in both, and 3000000000, too large for 32 bits,
    // is kind 3 with the integer -2147483648.
    static const std::vector<ConfigCase> cases = {
        // The four forms.
        {"Variable", "x=5;", 0, "", R"([x]=(2 "5" 5 5);)"},
        {"List", "x=[1,2.5,abc];", 0, "", R"([x]=(2 "1" 1 1)(3 "2.5" 2 2.5)(1 "abc" 0 0);)"},
        {"Class", "clase A{x=1;}", 0, "", R"([A]{[x]=(2 "1" 1 1);})"},
        {"Nesting", "clase A{ clase B{ y=1; } z=2; }", 0, "", R"([A]{[z]=(2 "2" 2 2);[B]{[y]=(2 "1" 1 1);}})"},
        {"UnclosedClassIsClosedSilently", "clase A{x=1;", 0, "", R"([A]{[x]=(2 "1" 1 1);})"},
        {"CloseWithOnlyTheRootOpen", "x=1;}", -1, "", R"([x]=(2 "1" 1 1);)"},
        {"EmptyValue", "x=;", 0, "", R"([x]=(1 "" 0 0);)"},
        {"Verbose", "clase A{x=5;y=[1,b];}", 0,
         "Nova Subclase A\nVariable univaluada -> x del tipo 2 que diu 5\nVariable Multivaluada y amb 1,b,\n"
         "Eixint de la subclase\n",
         R"([A]{[x]=(2 "5" 5 5);[y]=(2 "1" 1 1)(1 "b" 0 0);})", 1},
        {"SyntaxErrorVerbose", "x=1;\ny=(1);", -2,
         "Variable univaluada -> x del tipo 2 que diu 1\nError sintaxis en : y=(1);\n", R"([x]=(2 "1" 1 1);)", 1},
        {"SyntaxErrorQuiet", "x=1;\ny=(1);", -2, "", R"([x]=(2 "1" 1 1);)"},
        {"MissingSemicolonJoinsStatements", "x=1\ny=2;", -2, "", ""},

        // Blanks stay in names and values.
        {"BlankBeforeEqualsJoinsTheName", "Masa = 30;", 0, "", R"([Masa ]=(2 "30" 30 30);)"},
        {"BraceOnTheNextLine", "clase Foo\n{x=1;}", 0, "", R"([Foo ]{[x]=(2 "1" 1 1);})"},
        {"BlanksBetweenKeywordLetters", "c l a s e X{}", 0, "", "[X]{}"},
        {"KeywordWithoutBlank", "claseX{}", 0, "", "[X]{}"},
        {"KeywordIsCaseSensitive", "Clase X{}", -1, "", ""},
        {"BlankBeforeSemicolonJoinsTheValue", "textura=humo.tga ;", 0, "", R"([textura]=(1 "humo.tga " 0 0);)"},
        {"VariableBeforeClass", "claseA=1;", 0, "", R"([claseA]=(2 "1" 1 1);)"},
        {"CommaWithoutBrackets", "color_final=1,1,1;", 0, "", R"([color_final]=(2 "1,1,1" 1 1);)"},
        {"TabInName", "a\tb=1;", 0, "", R"([a b]=(2 "1" 1 1);)"},

        // Comments count only at a statement's start.
        {"BlockComment", "a=1;/* c */b=2;", 0, "", R"([a]=(2 "1" 1 1);[b]=(2 "2" 2 2);)"},
        {"LineComment", "x=1; // c\ny=2;", 0, "", R"([x]=(2 "1" 1 1);[y]=(2 "2" 2 2);)"},
        {"LineCommentMarkInsideAValue", "a=1 // note\n;", 0, "", R"([a]=(2 "1 // note " 1 1);)"},
        {"LineCommentMarkWithColon", "a=1 // no:te\n;", -2, "", ""},
        {"BlockCommentMarkInsideAValue", "a=1/*x*/;", -1, "", ""},
        {"SlashStarSlashDoesNotClose", "/*/ x=1; */y=2;", 0, "", R"([y]=(2 "2" 2 2);)"},
        {"UnclosedBlockComment", "x=1;/* open\n", 0, "Warning :  falta tancar comentaris\n", R"([x]=(2 "1" 1 1);)"},
        {"LineCommentAtEnd", "x=1;// end", 0, "", R"([x]=(2 "1" 1 1);)"},
        {"BlockCommentCountsLines", "/* a\nb\n*/\nx=(;", -4, "", ""},

        // Lines: a failure gives the line of the statement's end.
        {"FailureLineIsTheDelimiters", "a=1;\nb=\n(2)\n;", -4, "", R"([a]=(2 "1" 1 1);)"},
        {"EndInStatement", "a=1;\nb=2", -2, "", R"([a]=(2 "1" 1 1);)"},
        {"EndInStatementAfterLineEnd", "a=1;\nb=2\n", -3, "", R"([a]=(2 "1" 1 1);)"},
        {"LoneCarriageReturns", "a=1;\rb=\r(;", -2, "", R"([a]=(2 "1" 1 1);)"},
        {"LineCommentEndsAtCarriageReturn", "// c\rx=(;", -2, "", ""},
        {"LongestStatement", "x=" + Blanks(2995) + "1;", 0, "", R"([x]=(2 "1" 1 1);)"},
        {"StatementTooLong", "x=" + Blanks(2996) + "1;", -1,
         "ERROR : Sobrepasada la longitut de linea de 3000 caracters\n", ""},
        {"StatementTooLongOverLines",
         "a=1;\nx=" + Blanks(1000) + "\n" + Blanks(1000) + "\n" + Blanks(1000) + "1;", -4,
         "ERROR : Sobrepasada la longitut de linea de 3000 caracters\n", R"([a]=(2 "1" 1 1);)"},

        // Lists.
        {"EmptyList", "x=[];", 0, "", "[x]=;"},
        {"BlankList", "x=[ ];", 0, "", "[x]=;"},
        {"ListLeadingComma", "x=[,1];", 0, "", R"([x]=(1 "" 0 0)(2 "1" 1 1);)"},
        {"ListTrailingComma", "x=[1,];", 0, "", R"([x]=(2 "1," 1 1);)"},
        {"ListOnlyComma", "x=[,];", 0, "", R"([x]=(1 "," 0 0);)"},
        {"ListDoubleComma", "x=[1,,2];", 0, "", R"([x]=(2 "1" 1 1)(1 "" 0 0)(2 "2" 2 2);)"},
        {"ListTrailingBlanks", "x=[1 ,2 ];", 0, "", R"([x]=(2 "1 " 1 1)(2 "2 " 2 2);)"},
        {"ListLeadingBlanks", "x = [ 1, 2] ;", 0, "", R"([x ]=(2 "1" 1 1)(2 "2" 2 2);)"},
        {"ListCommaThenBlanks", "x=[1, ];", 0, "", R"([x]=(2 "1, " 1 1);)"},
        {"ListWithoutClosingBracket", "x=[a;", -1, "", ""},

        // Values.
        {"Float", "x=2.5;", 0, "", R"([x]=(3 "2.5" 2 2.5);)"},
        {"NegativeFloat", "x=-0.5;", 0, "", R"([x]=(3 "-0.5" 0 -0.5);)"},
        {"Text", "x=abc;", 0, "", R"([x]=(1 "abc" 0 0);)"},
        {"SignAlone", "x=-;", 0, "", R"([x]=(1 "-" 0 0);)"},
        {"PointAlone", "x=.;", 0, "", R"([x]=(1 "." 0 0);)"},
        {"ExponentAlone", "x=e5;", 0, "", R"([x]=(1 "e5" 0 0);)"},
        {"NumberThenText", "x=12abc;", 0, "", R"([x]=(2 "12abc" 12 12);)"},
        {"Exponent", "x=-3.5e2;", 0, "", R"([x]=(2 "-3.5e2" -350 -350);)"},
        {"IncompleteExponent", "x=1e;", 0, "", R"([x]=(2 "1e" 1 1);)"},
        {"IncompleteSignedExponent", "x=1e+;", 0, "", R"([x]=(2 "1e+" 1 1);)"},
        {"LeadingPoint", "x=.5;", 0, "", R"([x]=(3 ".5" 0 0.5);)"},
        {"TrailingPoint", "x=5.;", 0, "", R"([x]=(2 "5." 5 5);)"},
        {"PlusSign", "x=+7;", 0, "", R"([x]=(2 "+7" 7 7);)"},
        {"Inf", "x=inf;", 0, "", R"([x]=(1 "inf" 0 0);)"},
        {"Nan", "x=nan;", 0, "", R"([x]=(1 "nan" 0 0);)"},
        {"InfWord", "x=infierno;", 0, "", R"([x]=(1 "infierno" 0 0);)"},
        {"NanWord", "x=nanana.tga;", 0, "", R"([x]=(1 "nanana.tga" 0 0);)"},
        {"NoHexadecimal", "x=0x10;", 0, "", R"([x]=(2 "0x10" 0 0);)"},
        {"CommaIsNoDecimalPoint", "x=1,5;", 0, "", R"([x]=(2 "1,5" 1 1);)"},
        {"FloatFirst", "x=16777217;", 0, "", R"([x]=(2 "16777217" 16777216 16777216);)"},
        {"BeyondInt32", "x=3000000000;", 0, "", R"([x]=(3 "3000000000" -2147483648 3e+09);)"},
        {"BeyondFloat", "x=1e39;", 0, "", R"([x]=(3 "1e39" -2147483648 inf);)"},
        {"BeyondFloatNegative", "x=-1e39;", 0, "", R"([x]=(3 "-1e39" -2147483648 -inf);)"},
        {"BelowFloat", "x=1e-50;", 0, "", R"([x]=(2 "1e-50" 0 0);)"},

        // Bytes.
        {"FFInComment", "/* \xFF */x=1;", 0, "", R"([x]=(2 "1" 1 1);)"},
        {"FFIsNoEndOfFile", "x=1;\n\xFF", -2, "", R"([x]=(2 "1" 1 1);)"},
        {"FFInValue", "x=a\xFF;", -1, "", ""},
        {"NulInValue", "x=a\0b;"s, -1, "Error sintaxis en : x=a\0b;\n"s, "", 1},
        {"NulInComment", "/*\0*/x=1;"s, 0, "", R"([x]=(2 "1" 1 1);)"},
        {"SubstituteIsOrdinary", "x=1;\x1Ay=2;", -1, "", R"([x]=(2 "1" 1 1);)"},
        {"ByteOrderMark", "\xEF\xBB\xBFx=1;", -1, "", ""},
        {"Utf8Letter", "x=caf\xC3\xA9;", -1, "", ""},
        {"Latin1Letter", "x=caf\xE9;", 0, "", "[x]=(1 \"caf\xE9\" 0 0);"},
        {"EmptyFile", "", 0, "", ""},
        {"BlanksAndCommentsOnly", " \t\r\n/* a */\n// b\n", 0, "", ""},
    };
    // A reference to the static table, so rows stay valid after the call and callers may keep
    // pointers to them.
    return cases;
}
