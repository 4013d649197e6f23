/*
 * Maps an RTF control word to the Keyword the reader acts on. kEntries is a constant table sorted
 * by word. keyword finds a word in it by binary search with std::lower_bound, and a static_assert
 * on sorted makes a table out of order fail to compile. Several words share one Keyword where the
 * reader treats them alike. All underline styles give Ul, \page and \sect act as \par, and \pntext
 * acts as \listtext. \hich, \loch, \ltrch and \rtlch all end \dbch. Destinations whose content is
 * not shown map to SkipDestination, and picture formats other than PNG and JPEG map to OtherBlip.
 */
#include "platform/richtext/rtfkeywords.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace richtext::detail {

namespace {

// word views a string literal, which lives for the whole program, so the constexpr table holds no
// dangling views.
struct Entry {
    std::string_view word;
    Keyword keyword;
};

// Sorted by word for binary search.
constexpr auto kEntries = std::to_array<Entry>({
    {"ab", Keyword::Ab},
    {"af", Keyword::Af},
    {"afs", Keyword::Afs},
    {"ai", Keyword::Ai},
    {"annotation", Keyword::SkipDestination},
    {"ansi", Keyword::Ansi},
    {"ansicpg", Keyword::AnsiCpg},
    {"atnauthor", Keyword::SkipDestination},
    {"atnid", Keyword::SkipDestination},
    {"author", Keyword::SkipDestination},
    {"b", Keyword::B},
    {"bin", Keyword::Bin},
    {"blue", Keyword::Blue},
    {"bullet", Keyword::Bullet},
    {"cb", Keyword::Cb},
    {"cell", Keyword::Cell},
    {"cellx", Keyword::Cellx},
    {"cf", Keyword::Cf},
    {"colortbl", Keyword::ColorTable},
    {"comment", Keyword::SkipDestination},
    {"cpg", Keyword::Cpg},
    {"datastore", Keyword::SkipDestination},
    {"dbch", Keyword::Dbch},
    {"deff", Keyword::Deff},
    {"dibitmap", Keyword::OtherBlip},
    {"do", Keyword::SkipDestination},
    {"emdash", Keyword::Emdash},
    {"emfblip", Keyword::OtherBlip},
    {"endash", Keyword::Endash},
    {"f", Keyword::F},
    {"fcharset", Keyword::FCharset},
    {"fi", Keyword::Fi},
    {"fldinst", Keyword::SkipDestination},
    {"fonttbl", Keyword::FontTable},
    {"footer", Keyword::SkipDestination},
    {"footerf", Keyword::SkipDestination},
    {"footerl", Keyword::SkipDestination},
    {"footerr", Keyword::SkipDestination},
    {"footnote", Keyword::SkipDestination},
    {"fs", Keyword::Fs},
    {"green", Keyword::Green},
    {"header", Keyword::SkipDestination},
    {"headerf", Keyword::SkipDestination},
    {"headerl", Keyword::SkipDestination},
    {"headerr", Keyword::SkipDestination},
    {"hich", Keyword::OtherRunType},
    {"highlight", Keyword::Highlight},
    {"i", Keyword::I},
    {"ilvl", Keyword::Ilvl},
    {"info", Keyword::SkipDestination},
    {"intbl", Keyword::InTbl},
    {"jpegblip", Keyword::JpegBlip},
    {"keywords", Keyword::SkipDestination},
    {"ldblquote", Keyword::Ldblquote},
    {"levelnfc", Keyword::LevelNfc},
    {"levelnfcn", Keyword::LevelNfc},
    {"levelnumbers", Keyword::SkipDestination},
    {"levelstartat", Keyword::LevelStartAt},
    {"leveltext", Keyword::LevelText},
    {"li", Keyword::Li},
    {"line", Keyword::Line},
    {"list", Keyword::List},
    {"listid", Keyword::ListId},
    {"listlevel", Keyword::ListLevel},
    {"listname", Keyword::SkipDestination},
    {"listoverride", Keyword::ListOverride},
    {"listoverridetable", Keyword::ListOverrideTable},
    {"listpicture", Keyword::SkipDestination},
    {"listtable", Keyword::ListTable},
    {"listtext", Keyword::ListText},
    {"loch", Keyword::OtherRunType},
    {"lquote", Keyword::Lquote},
    {"ls", Keyword::Ls},
    {"ltrch", Keyword::OtherRunType},
    {"mac", Keyword::Mac},
    {"macpict", Keyword::OtherBlip},
    {"nonesttables", Keyword::SkipDestination},
    {"nonshppict", Keyword::SkipDestination},
    {"nosupersub", Keyword::NoSuperSub},
    {"objdata", Keyword::SkipDestination},
    {"operator", Keyword::SkipDestination},
    {"outlinelevel", Keyword::OutlineLevel},
    {"page", Keyword::Par},
    {"par", Keyword::Par},
    {"pard", Keyword::Pard},
    {"pc", Keyword::Pc},
    {"pca", Keyword::Pca},
    {"pich", Keyword::PicH},
    {"pichgoal", Keyword::PicHGoal},
    {"picscalex", Keyword::PicScaleX},
    {"picscaley", Keyword::PicScaleY},
    {"pict", Keyword::Pict},
    {"picw", Keyword::PicW},
    {"picwgoal", Keyword::PicWGoal},
    {"plain", Keyword::Plain},
    {"pmmetafile", Keyword::OtherBlip},
    {"pn", Keyword::SkipDestination},
    {"pngblip", Keyword::PngBlip},
    {"pntext", Keyword::ListText},
    {"private", Keyword::SkipDestination},
    {"qc", Keyword::Qc},
    {"qj", Keyword::Qj},
    {"ql", Keyword::Ql},
    {"qr", Keyword::Qr},
    {"rdblquote", Keyword::Rdblquote},
    {"red", Keyword::Red},
    {"ri", Keyword::Ri},
    {"row", Keyword::Row},
    {"rquote", Keyword::Rquote},
    {"rtf", Keyword::Rtf},
    {"rtlch", Keyword::OtherRunType},
    {"sa", Keyword::Sa},
    {"sb", Keyword::Sb},
    {"sect", Keyword::Par},
    {"shppict", Keyword::ShpPict},
    {"strike", Keyword::Strike},
    {"striked", Keyword::Strike},
    {"stylesheet", Keyword::SkipDestination},
    {"sub", Keyword::Sub},
    {"subject", Keyword::SkipDestination},
    {"super", Keyword::Super},
    {"tab", Keyword::Tab},
    {"tc", Keyword::SkipDestination},
    {"template", Keyword::SkipDestination},
    {"title", Keyword::SkipDestination},
    {"trowd", Keyword::Trowd},
    {"txe", Keyword::SkipDestination},
    {"u", Keyword::U},
    {"uc", Keyword::Uc},
    {"ul", Keyword::Ul},
    {"uld", Keyword::Ul},
    {"uldash", Keyword::Ul},
    {"uldashd", Keyword::Ul},
    {"uldashdd", Keyword::Ul},
    {"uldb", Keyword::Ul},
    {"ulhwave", Keyword::Ul},
    {"ulnone", Keyword::UlNone},
    {"ulth", Keyword::Ul},
    {"ulw", Keyword::Ul},
    {"ulwave", Keyword::Ul},
    {"wbitmap", Keyword::OtherBlip},
    {"wmetafile", Keyword::OtherBlip},
    {"xe", Keyword::SkipDestination},
});

// The check demands strict order, so a duplicate word fails as well as a misplaced one.
// std::string_view compares byte by byte, and a prefix sorts before its extensions: ul comes
// before uld.
constexpr bool sorted()
{
    for (std::size_t i = 1; i < kEntries.size(); ++i) {
        if (!(kEntries[i - 1].word < kEntries[i].word)) return false;
    }
    return true;
}
static_assert(sorted(), "keyword table must stay sorted");

} // namespace

Keyword keyword(QByteArrayView word)
{
    // The view is built over the token's bytes without copying, so the word need not be
    // null-terminated.
    const std::string_view w(word.data(), static_cast<std::size_t>(word.size()));
    // lower_bound gives the first entry not less than the word, and that entry matches only when
    // it is equal. Example: uldb lands on uldb and gives Ul. ulz sorts after ulwave, lands on
    // wbitmap and gives Unknown.
    const auto it = std::lower_bound(kEntries.begin(), kEntries.end(), w,
                                     [](const Entry& e, std::string_view key) { return e.word < key; });
    // Any word not in the table, an empty one included, gives Unknown, which the parser ignores.
    return it != kEntries.end() && it->word == w ? it->keyword : Keyword::Unknown;
}

} // namespace richtext::detail
