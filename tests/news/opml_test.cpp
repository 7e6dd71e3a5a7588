// SPDX-License-Identifier: MIT
#include "core/news/feedcache.h"
#include "core/news/feedexchange.h"
#include "core/news/newspage.h"
#include "core/news/opml.h"
#include "core/platform/textfile.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace nuvio;

namespace {

const char* kCatalog = "<<< Danske nyheder >>>\r\n"
                       "DR,http://dr.dk/nyheder/rss\r\n"
                       "\"Politiken Kultur\",\"http://politiken.dk/rss/kultur.rss\"\r\n"
                       "\r\n" // a line no feed can come from: no reason to refuse an import
                       "Version2,https://www.version2.dk/rss\r\n";

std::string opml(const std::string& body, const std::string& doctype = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
           "<opml version=\"2.0\">\n"
           "<head><title>Subscriptions</title></head>\n<body>\n" +
           body + "\n</body>\n</opml>\n";
}

std::string padded(std::size_t size)
{
    std::string text = opml("<outline text=\"A\" xmlUrl=\"http://a.dk/rss\"/>");
    text += "<!--" + std::string(size - text.size() - 7, ' ') + "-->";
    return text;
}

// Qt's reader takes time that grows with the square of an element's attributes.
std::string crowded()
{
    std::string outline = "<outline text=\"A\" xmlUrl=\"http://a.dk/rss\"";
    for (int i = 0; i < 300; ++i)
        outline += " a" + std::to_string(i) + "=\"\"";
    return opml(outline + "/>");
}

// Qt's reader looks each prefix up through every declaration around it.
std::string nestedNamespaces()
{
    std::string outlines;
    for (int i = 0; i < 300; ++i)
        outlines += "<outline text=\"Mappe\" xmlns:f" + std::to_string(i) + "=\"urn:f\">";
    outlines += "<outline text=\"A\" xmlUrl=\"http://a.dk/rss\"/>";
    for (int i = 0; i < 300; ++i)
        outlines += "</outline>";
    return opml(outlines);
}

std::string utf16(std::string ascii)
{
    ascii.replace(ascii.find("UTF-8"), 5, "UTF-16");
    std::string text = "\xFF\xFE"; // little-endian, with its byte order mark
    for (const char c : ascii) {
        text += c;
        text += '\0';
    }
    return text;
}

} // namespace

// Feed lists as other readers write them, and the files that are refused. A refused file
// leaves the chosen feeds as they were, byte for byte.
TEST(OpmlImport, FilesOfOtherReaders)
{
    struct Case
    {
        const char* what;
        std::string file;
        std::optional<std::string> chosenBefore; // newsselected.txt; none: no file
        std::optional<std::string> chosenAfter;  // none: the file is still missing
        int added = 0;
        int skipped = 0;
        std::string refusal = {}; // the message after the file's path, when refused
        std::string logins = {};  // "origin user password;" for each login taken out
    };
    const Case cases[] = {
        {"folders nested two deep, text and title attributes, htmlUrl",
         opml("<outline text=\"Nyheder\" title=\"Nyheder\">\n"
              "  <outline type=\"rss\" text=\"DR\" title=\"DR Nyheder\" "
              "xmlUrl=\"http://dr.dk/nyheder/rss\" htmlUrl=\"https://dr.dk/\"/>\n"
              "  <outline text=\"Kultur\">\n"
              "    <outline type=\"rss\" text=\"Kultur\" "
              "xmlUrl=\"http://politiken.dk/rss/kultur.rss\" htmlUrl=\"https://pol.dk\"/>\n"
              "  </outline>\n"
              "</outline>\n"
              "<outline type=\"rss\" title=\"Blog\" "
              "xmlUrl=\"https://blog.example/feed?a=1&amp;b=2\"/>"
              "<outline type=\"link\" text=\"Ikke et feed\" url=\"https://example.dk/\"/>"),
         std::nullopt, "DR\r\nPolitiken Kultur\r\nhttps://blog.example/feed?a=1&b=2\r\n", 3, 0},
        {"already chosen: by the same address in other letter case, or by a name that "
         "resolves to it; and repeated within the file",
         opml("<outline text=\"x\" xmlUrl=\"HTTP://DR.DK/nyheder/rss\"/>"
              "<outline text=\"x\" xmlUrl=\"https://www.version2.dk/rss\"/>"
              "<outline text=\"x\" xmlUrl=\"http://ny.dk\"/>"
              "<outline text=\"x\" xmlUrl=\"http://NY.dk/\"/>"),
         "DR\r\nhttps://WWW.version2.dk/rss\r\n",
         "DR\r\nhttps://WWW.version2.dk/rss\r\nhttp://ny.dk\r\n", 1, 3},
        {"OPML 1.0 with lower-case attribute names, an address outside the code page, and "
         "addresses that are no http(s) feed",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><opml version=\"1.0\"><head/><body>"
         "<outline title=\"\xE6\xF8\xE5\" xmlurl=\" http://\xE6\xF8\xE5.dk/rss \"/>"
         "<outline text=\"x\" xmlUrl=\"http://x.dk/&#x4E2D;\"/>"
         "<outline text=\"x\" xmlUrl=\"feed://x.dk/rss\"/>"
         "<outline text=\"x\" xmlUrl=\"javascript:alert(1)\"/>"
         "<outline text=\"x\" xmlUrl=\"http://x.dk/a&#10;b\"/>"
         "<outline text=\"tom\" xmlUrl=\"\"/></body></opml>",
         "Version2\r\n", "Version2\r\nhttp://\xE6\xF8\xE5.dk/rss\r\nhttp://x.dk/%E4%B8%AD\r\n", 2,
         3},
        {"logins written into the addresses are taken out, each site's once, also for a feed "
         "already chosen; a password beyond the code page stays whole",
         opml("<outline text=\"x\" xmlUrl=\"https://anne:hemmelig@a.dk/rss\"/>"
              "<outline text=\"x\" xmlUrl=\"https://anne:%C3%A6ble%40x@A.dk:443/andet\"/>"
              "<outline text=\"x\" xmlUrl=\"http://bo:&#x4E2D;@dr.dk/nyheder/rss\"/>"
              "<outline text=\"x\" xmlUrl=\"ftp://carl:c@a.dk/\"/>"),
         "DR\r\n",
         "DR\r\nhttps://a.dk/rss\r\nhttps://A.dk:443/andet\r\n",
         2,
         2,
         {},
         "https://a.dk:443 anne \xC3\xA6"
         "ble@x;http://dr.dk:80 bo \xE4\xB8\xAD;"},
        {"everything already chosen: the file is not rewritten",
         opml("<outline text=\"DR\" xmlUrl=\"http://dr.dk/nyheder/rss\"/>"), "DR", "DR", 0, 1},
        {"a news feed, not a feed list", "<?xml version=\"1.0\"?><rss><channel/></rss>", "DR\r\n",
         "DR\r\n", 0, 0, " er ikke en OPML-fil"},
        {"OPML without a body", "<opml version=\"2.0\"><head/></opml>", "DR\r\n", "DR\r\n", 0, 0,
         " er ikke en OPML-fil"},
        {"not well-formed", opml("<outline text=\"a\" xmlUrl=\"http://a.dk\">"), "DR\r\n", "DR\r\n",
         0, 0, " er ikke en OPML-fil (linje 6): ikke gyldig XML"},
        {"an empty file", "", std::nullopt, std::nullopt, 0, 0,
         " er ikke en OPML-fil (linje 1): filen slutter for tidligt"},
        {"folders and links but no feed",
         opml("<outline text=\"Tom mappe\"><outline text=\"Link\" url=\"http://a.dk\"/></outline>"),
         "DR\r\n", "DR\r\n", 0, 0, " indeholder ingen feeds"},
        {"entities declared (an expanding one)",
         "<?xml version=\"1.0\"?><!DOCTYPE opml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><opml><head/><body><outline text=\"&b;\" "
         "xmlUrl=\"http://a.dk\"/></body></opml>",
         "DR\r\n", "DR\r\n", 0, 0, " erkl\xE6rer entiteter (DTD) og l\xE6ses ikke"},
        {"a parameter entity", opml("", "<!DOCTYPE opml [<!ENTITY % p \"x\">]>"), "DR\r\n",
         "DR\r\n", 0, 0, " erkl\xE6rer entiteter (DTD) og l\xE6ses ikke"},
        {"a document type without entities is read",
         opml("<outline text=\"a\" xmlUrl=\"http://a.dk/\"/>", "<!DOCTYPE opml>"), "DR\r\n",
         "DR\r\nhttp://a.dk/\r\n", 1, 0},
        {"an outline crowded with attributes", crowded(), "DR\r\n", "DR\r\n", 0, 0,
         " er ikke en OPML-fil"},
        {"the same in UTF-16", utf16(crowded()), "DR\r\n", "DR\r\n", 0, 0, " er ikke en OPML-fil"},
        {"nested outlines that each declare a namespace", nestedNamespaces(), "DR\r\n", "DR\r\n", 0,
         0, " er ikke en OPML-fil"},
        {"exactly 10 MB", padded(static_cast<std::size_t>(kOpmlSizeLimit)), "DR\r\n",
         "DR\r\nhttp://a.dk/rss\r\n", 1, 0},
        {"one byte more", padded(static_cast<std::size_t>(kOpmlSizeLimit) + 1), "DR\r\n", "DR\r\n",
         0, 0, " er st\xF8rre end 10 MB"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("newsfeeds.txt", kCatalog);
        if (c.chosenBefore)
            dir.write("newsselected.txt", *c.chosenBefore);
        dir.write("feeds.opml", c.file);
        const std::string path = dir.file("feeds.opml");
        const auto before = std::filesystem::exists(dir.file("newsselected.txt"))
                                ? std::filesystem::last_write_time(dir.file("newsselected.txt"))
                                : std::filesystem::file_time_type{};
        try {
            const OpmlImport result = importOpmlFile(dir.path(), path);
            EXPECT_TRUE(c.refusal.empty()) << c.what;
            EXPECT_EQ(result.added, c.added) << c.what;
            EXPECT_EQ(result.skipped, c.skipped) << c.what;
            EXPECT_EQ(importReport(path, result), "Feeds importeret fra " + path + ": " +
                                                      std::to_string(c.added) + " tilf\xF8jet, " +
                                                      std::to_string(c.skipped) + " sprunget over")
                << c.what;
            std::string logins;
            for (const auto& [origin, login] : result.logins)
                logins += origin + " " + login.user + " " + login.password + ";";
            EXPECT_EQ(logins, c.logins) << c.what;
        } catch (const OpmlError& error) {
            EXPECT_EQ(error.what(), path + c.refusal) << c.what;
        }
        if (c.chosenAfter) {
            EXPECT_EQ(dir.read("newsselected.txt"), *c.chosenAfter) << c.what;
            if (c.added == 0) {
                EXPECT_EQ(std::filesystem::last_write_time(dir.file("newsselected.txt")), before)
                    << c.what;
            }
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir.file("newsselected.txt"))) << c.what;
        }
    }
}

TEST(OpmlImport, UnreadableFileChangesNothing)
{
    test::TempDir dir;
    dir.write("newsselected.txt", "DR\r\n");
    for (const std::string& path : {dir.file("missing.opml"), dir.path()}) {
        EXPECT_THROW(importOpmlFile(dir.path(), path), NuvioError) << path;
        EXPECT_EQ(dir.read("newsselected.txt"), "DR\r\n");
    }
    try {
        importOpmlFile(dir.path(), dir.file("missing.opml"));
    } catch (const NuvioError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + dir.file("missing.opml") +
                                                 "\". No such file or directory");
    }
}

// Each chosen feed is titled by the name it was imported with, else by its catalogue name,
// else by its last answer's heading, else by its feed's heading on the page, else by its
// address; the file reads back as the same choice, and exported again as the same titles.
TEST(OpmlExport, TitlesAndTheWayBack)
{
    struct Case
    {
        const char* what;
        std::string chosen;
        std::vector<std::string> pageHeadings; // empty: no news page
        std::vector<std::string> titles;
        std::vector<std::pair<std::string, std::string>> cached = {}; // address, last answer
    };
    const Case cases[] = {
        {"names, and page titles for the typed addresses",
         "DR\r\nhttp://blog.dk/rss\r\nPolitiken Kultur\r\nhttps://\xE6.dk/feed\r\n",
         {"DR forside", "Bloggen &amp; &quot;mig&quot; &#8211; \xE6", "Kultur", "\xC6"},
         {"DR", "Bloggen & \"mig\" \xE2\x80\x93 \xC3\xA6", "Politiken Kultur", "\xC3\x86"}},
        {"a typed address of a catalogue feed gets the feed's name",
         "http://dr.dk/nyheder/rss\r\n",
         {},
         {"DR"}},
        {"a feed failed at the last refresh: the page's headings no longer say which is which, "
         "the last answers do (a line break in one is a blank)",
         "http://a.dk/rss\r\nhttp://b.dk/rss\r\nhttp://c.dk/feed.json\r\n",
         {"B"},
         {"http://a.dk/rss", "B & co", "C \xE2\x98\x85"},
         {{"http://b.dk/rss", "<rss><channel><title>B\n&amp; co</title></channel></rss>"},
          {"http://c.dk/feed.json",
           "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"C \xE2\x98\x85\"}"}}},
        {"a name the catalogue lacks has no address and is left out",
         "Ukendt\r\nhttp://a.dk/rss\r\n",
         {"A"},
         {"A"}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("newsfeeds.txt", kCatalog);
        dir.write("newsselected.txt", c.chosen);
        if (!c.pageHeadings.empty()) {
            NewsPageWriter page(dir.file("news.html"), "");
            page.beginPage();
            for (const auto& heading : c.pageHeadings) {
                page.feedHeading("http://site/", heading);
                page.item("http://site/1", "Nyhed");
            }
            page.endPage();
        }
        FeedCache cache(dir.file("cache"));
        for (const auto& [url, body] : c.cached)
            cache.store(url, {body, true, "", "", {}});
        const std::string path = dir.file("out.opml");
        const int count = exportOpmlFile(dir.path(), path, dir.file("cache"));
        EXPECT_EQ(exportReport(path, count),
                  "Feeds eksporteret til " + path + ": " + std::to_string(c.titles.size()))
            << c.what;
        std::vector<std::string> titles;
        for (const auto& feed : readOpml(dir.read("out.opml"), path))
            titles.push_back(feed.title.toStdString());
        EXPECT_EQ(titles, c.titles) << c.what;

        // Into a folder with the same catalogue and nothing chosen: the same choice.
        test::TempDir other;
        other.write("newsfeeds.txt", kCatalog);
        importOpmlFile(other.path(), path);
        std::string expected;
        for (const auto& line : splitLines(c.chosen)) {
            if (line != "Ukendt")
                expected += (line == "http://dr.dk/nyheder/rss" ? "DR" : line) + "\r\n";
        }
        EXPECT_EQ(other.read("newsselected.txt"), expected) << c.what;
        // And out again, with neither page nor cache: the names it came with.
        exportOpmlFile(other.path(), other.file("again.opml"), other.file("cache"));
        std::vector<std::string> again;
        for (const auto& feed : readOpml(other.read("again.opml"), path))
            again.push_back(feed.title.toStdString());
        EXPECT_EQ(again, c.titles) << c.what;
    }

    test::TempDir empty;
    try {
        exportOpmlFile(empty.path(), empty.file("out.opml"));
        ADD_FAILURE() << "nothing chosen was exported";
    } catch (const OpmlError& error) {
        EXPECT_STREQ(error.what(), "Der er ingen valgte feeds at eksportere");
    }
    EXPECT_FALSE(std::filesystem::exists(empty.file("out.opml")));
}

// Only an ordinary file, or a new one, is written; anything else standing at the name is
// refused with a message and left as it was.
TEST(OpmlExport, OnlyToAnOrdinaryFile)
{
    test::TempDir dir;
    dir.write("newsfeeds.txt", kCatalog);
    dir.write("newsselected.txt", "DR\r\n");
    dir.write("old.opml", "old");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    std::filesystem::create_symlink(dir.file("pipe"), dir.file("link-to-pipe"));
    std::filesystem::create_symlink(dir.file("old.opml"), dir.file("link-to-file"));
    // A device of our own (as root): the null device's numbers, in the temporary folder.
    const bool device = ::mknod(dir.file("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case
    {
        const char* name;
        bool written;
        mode_t kind; // what stands at the name afterwards (lstat)
    };
    const Case cases[] = {
        {"new.opml", true, S_IFREG},      {"old.opml", true, S_IFREG},
        {"pipe", false, S_IFIFO},         {"folder", false, S_IFDIR},
        {"link-to-pipe", false, S_IFLNK}, {"link-to-file", true, S_IFLNK},
        {"device", false, S_IFCHR},
    };
    for (const auto& c : cases) {
        if (std::string(c.name) == "device" && !device)
            continue;
        const std::string path = dir.file(c.name);
        try {
            EXPECT_EQ(exportOpmlFile(dir.path(), path), 1) << c.name;
            EXPECT_TRUE(c.written) << c.name << " was written over";
        } catch (const NuvioError& error) {
            EXPECT_FALSE(c.written) << c.name << ": " << error.what();
            EXPECT_EQ(std::string(error.what()),
                      path + " er ikke en almindelig fil og er ladt, som den var")
                << c.name;
        }
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(path.c_str(), &after), 0) << c.name;
        EXPECT_EQ(after.st_mode & S_IFMT, c.kind) << c.name;
    }
    EXPECT_EQ(readOpml(dir.read("old.opml"), "old.opml").size(), 1u) << "written through the link";
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe")));
}
