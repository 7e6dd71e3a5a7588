// SPDX-License-Identifier: MIT
#include "core/platform/atomicfile.h"
#include "core/settings/settingsstore.h"
#include "gui/platform/mnemonics.h"
#include "gui/settings/tsettings.h"
#include "gui/settings/updown.h"
#include "support/formfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>

using namespace nuvio;
namespace fs = std::filesystem;

namespace {

class TsettingsTest : public test::FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        dir.write("languages.ini", "Dansk\r\nEnglish\r\nSvenska\r\n");
        dir.write(
            "newsfeeds.txt",
            "<<< Danske nyheder >>>\r\nDR,http://dr.dk/rss\r\n\"TV 2\",http://tv2.dk/rss\r\n");
    }
    void TearDown() override
    {
        setInputHook(nullptr);
        setWriteFaultHook(nullptr);
        dialog.reset();
        FormFixture::TearDown();
    }
    Tsettings& open()
    {
        if (!form)
            create();
        if (!dialog)
            dialog = std::make_unique<Tsettings>(*form);
        dialog->show();
        return *dialog;
    }
    QStringList chosen() const
    {
        QStringList list;
        for (int i = 0; i < widget<QListWidget>(*dialog, "ListBox2")->count(); ++i)
            list << widget<QListWidget>(*dialog, "ListBox2")->item(i)->text();
        return list;
    }
    void select(QListWidget* list, int row)
    {
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
    }
    std::unique_ptr<Tsettings> dialog;
};

} // namespace

TEST_F(TsettingsTest, WindowAndControls)
{
    create();
    form->move(0, 0); // the dialog is centred on the screen, not on the main window
    form->show();
    auto& d = open();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(d.x(), static_cast<int>(std::nearbyint((screen.width() - 448) / 2.0)));
    EXPECT_EQ(d.y(), static_cast<int>(std::nearbyint((screen.height() - 434) / 2.0)));
    EXPECT_EQ(d.windowTitle(), "Indstillinger");
    EXPECT_EQ(d.size(), QSize(448, 434));
    EXPECT_EQ(widget<QTabWidget>(d, "PageControl1")->count(), 2);
    EXPECT_EQ(widget<QTabWidget>(d, "PageControl1")->widget(0), widget<QWidget>(d, "TabSheet2"));
    EXPECT_EQ(withoutMnemonic(widget<QTabWidget>(d, "PageControl1")->tabText(0)), "Nyheder");
    EXPECT_EQ(withoutMnemonic(widget<QTabWidget>(d, "PageControl1")->tabText(1)), "Avanceret");
    EXPECT_EQ(widget<QTabWidget>(d, "PageControl1")->currentIndex(), 0);
    EXPECT_TRUE(widget<QPushButton>(d, "Button2")->isDefault());
    EXPECT_TRUE(widget<QLineEdit>(d, "Edit1")->isReadOnly());
    EXPECT_FALSE(widget<QLineEdit>(d, "Edit2")->isReadOnly());
    EXPECT_EQ(widget<QComboBox>(d, "ComboBox1")->count(), 3);
    EXPECT_EQ(widget<QComboBox>(d, "ComboBox2")->count(), 4);
    for (const char* name :
         {"ListBox1",  "ListBox2",  "Button1", "Button2",   "Button3",   "Button4",
          "Button5",   "Button6",   "Button7", "ComboBox1", "ComboBox2", "ComboBox3",
          "CheckBox1", "CheckBox3", "Edit1",   "Edit2",     "Edit3",     "UpDown1",
          "UpDown2",   "UpDown3",   "Label1",  "Label2",    "Label3",    "Label4",
          "Label5",    "Label6",    "Label7",  "Label8",    "Label9",    "Label11"})
        EXPECT_TRUE(d.findChild<QWidget*>(QString::fromLatin1(name))) << name;
    // Texts from language files and feeds are never taken as markup.
    for (const QWidget* window : {static_cast<QWidget*>(&d), static_cast<QWidget*>(form.get())})
        for (const QLabel* label : window->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    // The catalogue list: headings whole, entries by name, in file order.
    QStringList catalogue;
    for (int i = 0; i < widget<QListWidget>(d, "ListBox1")->count(); ++i)
        catalogue << widget<QListWidget>(d, "ListBox1")->item(i)->text();
    EXPECT_EQ(catalogue, (QStringList{"<<< Danske nyheder >>>", "DR", "TV 2"}));
}

TEST_F(TsettingsTest, FillingAndStoringTheSettings)
{
    writeHive("\"AppStartSide\"=\"*\"\n\"UserLanguage\"=\"english\"\n\"RefreshInterval\"=\"20\"\n");
    auto& d = open();
    EXPECT_EQ(widget<QComboBox>(d, "ComboBox1")->currentText(), "Nyheder")
        << "the default start page shows as the news";
    EXPECT_EQ(widget<QComboBox>(d, "ComboBox3")->currentText(), "English")
        << "the language is found without regard to case";
    EXPECT_EQ(widget<QLineEdit>(d, "Edit1")->text(), "20");
    EXPECT_EQ(widget<nuvio::UpDown>(d, "UpDown1")->position(), 20);
    EXPECT_EQ(widget<QLineEdit>(d, "Edit2")->text(), "25");
    EXPECT_EQ(widget<QComboBox>(d, "ComboBox2")->currentIndex(), 1);
    EXPECT_TRUE(widget<QCheckBox>(d, "CheckBox1")->isChecked());

    widget<nuvio::UpDown>(d, "UpDown1")->stepUp();
    EXPECT_EQ(widget<QLineEdit>(d, "Edit1")->text(), "25");
    // The interval's field takes no typing: from the keyboard its arrow keys step it.
    QTest::keyClick(widget<QLineEdit>(d, "Edit1"), Qt::Key_Up);
    EXPECT_EQ(widget<QLineEdit>(d, "Edit1")->text(), "30");
    QTest::keyClick(widget<QLineEdit>(d, "Edit1"), Qt::Key_Down);
    EXPECT_EQ(widget<QLineEdit>(d, "Edit1")->text(), "25");
    widget<QLineEdit>(d, "Edit2")
        ->setText(QStringLiteral("5000")); // typing is not limited by the arrows' range
    widget<QLineEdit>(d, "Edit3")->setText(QStringLiteral("0"));
    widget<QCheckBox>(d, "CheckBox3")->setChecked(true);
    widget<QComboBox>(d, "ComboBox2")->setCurrentIndex(3);
    d.Button2Click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(form->refreshInterval(), 25u * 60000u);
    EXPECT_EQ(settings.MaxNewsPerFeed, 5000);
    EXPECT_EQ(settings.CheckLocalDays, 0);
    EXPECT_EQ(settings.AppStartSide, "0");
    EXPECT_TRUE(settings.MinToSysTray);
    EXPECT_EQ(settings.ObsFunktion, 3);
    EXPECT_EQ(settings.UserLanguage, "English") << "as the languages file writes it";
    EXPECT_TRUE(messages.empty());
}

TEST_F(TsettingsTest, ValuesOutsideTheListsStoreMinusOneOrEmpty)
{
    writeHive("\"AppStartSide\"=\"7\"\n\"ObsFunktion\"=\"9\"\n\"UserLanguage\"=\"Klingon\"\n");
    auto& d = open();
    EXPECT_EQ(widget<QComboBox>(d, "ComboBox1")->currentIndex(), -1);
    EXPECT_EQ(widget<QComboBox>(d, "ComboBox2")->currentIndex(), -1);
    EXPECT_EQ(widget<QComboBox>(d, "ComboBox3")->currentIndex(), -1);
    d.Button2Click();
    EXPECT_EQ(settings.AppStartSide, "-1");
    EXPECT_EQ(settings.ObsFunktion, -1);
    EXPECT_EQ(settings.UserLanguage, "");
}

TEST_F(TsettingsTest, NumbersThatAreNoNumbersStopOk)
{
    auto& d = open();
    widget<nuvio::UpDown>(d, "UpDown1")->stepDown();
    widget<QLineEdit>(d, "Edit2")->setText(QString());
    d.Button2Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "'' is not a valid integer value.");
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
    EXPECT_EQ(form->refreshInterval(), 10u * 60000u) << "the interval was already applied";

    widget<QLineEdit>(d, "Edit2")->setText(QStringLiteral("40"));
    widget<QLineEdit>(d, "Edit3")->setText(QStringLiteral("tredive"));
    d.Button2Click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "'tredive' is not a valid integer value.");
    EXPECT_EQ(settings.MaxNewsPerFeed, 40) << "and so was the headline limit";
}

TEST_F(TsettingsTest, ChoosingFeeds)
{
    auto& d = open();
    settings.FeedsChanged = false;
    select(widget<QListWidget>(d, "ListBox1"), 0);
    d.ListBox1Click();
    EXPECT_TRUE(chosen().isEmpty()) << "a heading cannot be chosen";
    EXPECT_FALSE(settings.FeedsChanged);

    select(widget<QListWidget>(d, "ListBox1"), 1);
    QTest::mouseClick(widget<QPushButton>(d, "Button5"), Qt::LeftButton);
    d.ListBox1Click();
    select(widget<QListWidget>(d, "ListBox1"), 2);
    d.ListBox1Click();
    EXPECT_EQ(chosen(), (QStringList{"DR", "DR", "TV 2"})) << "the same feed may be chosen twice";
    EXPECT_TRUE(settings.FeedsChanged);
    // Cut in the middle where narrow, whole in the tooltip.
    auto* list = widget<QListWidget>(d, "ListBox2");
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    for (int row = 0; row < list->count(); ++row)
        EXPECT_EQ(list->item(row)->toolTip(), list->item(row)->text());
    list->addItem(QStringLiteral("http://127.0.0.1:8701/") + QString(100, u'x') + "/feed.xml");
    EXPECT_LE(list->visualItemRect(list->item(list->count() - 1)).width(),
              list->viewport()->width())
        << "a long address is cut to the list's width, not drawn beyond it behind a scroll bar";
    delete list->takeItem(list->count() - 1);

    setInputHook(
        [](const QString& caption, const QString& prompt, int maxLength) -> std::optional<QString> {
            EXPECT_EQ(caption, "Nyt feed");
            EXPECT_EQ(prompt, "Indtast url til nyt feed");
            EXPECT_EQ(maxLength, 255);
            return QStringLiteral(" http://eget.dk/rss ");
        });
    d.Button7Click();
    EXPECT_EQ(chosen().last(), " http://eget.dk/rss ") << "stored as typed";
    setInputHook(
        [](const QString&, const QString&, int) -> std::optional<QString> { return QString(); });
    d.Button7Click();
    EXPECT_EQ(chosen().size(), 4) << "an empty answer adds nothing";

    settings.FeedsChanged = false;
    select(widget<QListWidget>(d, "ListBox2"), 0);
    d.Button3Click();
    EXPECT_EQ(chosen().first(), "DR") << "up on the first changes nothing";
    select(widget<QListWidget>(d, "ListBox2"), 3);
    d.Button4Click();
    EXPECT_EQ(chosen().last(), " http://eget.dk/rss ") << "down on the last changes nothing";
    d.Button3Click();
    EXPECT_EQ(chosen(), (QStringList{"DR", "DR", " http://eget.dk/rss ", "TV 2"}));
    EXPECT_EQ(widget<QListWidget>(d, "ListBox2")->currentRow(), 2)
        << "the selection moves with the feed";
    EXPECT_FALSE(settings.FeedsChanged) << "moving is no change of feeds";

    select(widget<QListWidget>(d, "ListBox2"), 1);
    d.ListBox2Click();
    EXPECT_EQ(chosen(), (QStringList{"DR", " http://eget.dk/rss ", "TV 2"}));
    EXPECT_TRUE(settings.FeedsChanged);
    d.ListBox2Click();
    EXPECT_EQ(chosen().size(), 3) << "nothing is chosen after a removal";
    QTest::keyClick(widget<QListWidget>(d, "ListBox2"), Qt::Key_End);
    d.ListBox2Click();
    EXPECT_EQ(chosen(), (QStringList{"DR", " http://eget.dk/rss "}))
        << "End after a removal reaches the last feed, not the first";
    QTest::keyClick(widget<QListWidget>(d, "ListBox2"), Qt::Key_End);
    d.ListBox2Click();
    EXPECT_EQ(chosen(), (QStringList{"DR"}))
        << "End after removing the last feed chooses the new last";
    QTest::keyClick(widget<QListWidget>(d, "ListBox2"), Qt::Key_Up);
    d.ListBox2Click();
    EXPECT_EQ(chosen(), QStringList{}) << "and Up on the first line chooses it";
    widget<QListWidget>(d, "ListBox2")->addItem(QStringLiteral("DR"));
    widget<QListWidget>(d, "ListBox2")->addItem(QStringLiteral(" http://eget.dk/rss "));
    widget<QListWidget>(d, "ListBox2")->addItem(QStringLiteral("TV 2"));

    dir.write("news.html", "old news");
    d.Button2Click();
    EXPECT_EQ(dir.read("newsselected.txt"), "DR\r\n http://eget.dk/rss \r\nTV 2\r\n");
    EXPECT_EQ(dir.read("news.html"), "old news") << "OK keeps the headlines the user had";
}

TEST_F(TsettingsTest, CancelWritesNothing)
{
    dir.write("newsselected.txt", "DR\r\n");
    auto& d = open();
    EXPECT_EQ(chosen(), (QStringList{"DR"}));
    select(widget<QListWidget>(d, "ListBox1"), 2);
    d.ListBox1Click();
    d.Button1Click();
    EXPECT_FALSE(settings.FeedsChanged);
    EXPECT_EQ(dir.read("newsselected.txt"), "DR\r\n");
    open();
    EXPECT_EQ(chosen(), (QStringList{"DR"})) << "the file is shown again";

    // Without a file the unsaved entries stay.
    fs::remove(dir.file("newsselected.txt"));
    select(widget<QListWidget>(d, "ListBox1"), 2);
    d.ListBox1Click();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(settings.FeedsChanged);
    open();
    EXPECT_EQ(chosen(), (QStringList{"DR", "TV 2"}));

    // The close box leaves the flag as it is.
    select(widget<QListWidget>(d, "ListBox1"), 1);
    d.ListBox1Click();
    d.close();
    EXPECT_TRUE(settings.FeedsChanged);
    EXPECT_FALSE(fs::exists(dir.file("newsselected.txt")));
}

TEST_F(TsettingsTest, EmptyChoiceDeletesTheChoiceNotThePage)
{
    dir.write("newsselected.txt", "DR\r\n");
    dir.write("news.html", "old");
    auto& d = open();
    select(widget<QListWidget>(d, "ListBox2"), 0);
    d.ListBox2Click();
    d.Button2Click();
    EXPECT_FALSE(fs::exists(dir.file("newsselected.txt")));
    EXPECT_EQ(dir.read("news.html"), "old") << "the refresh the removal calls for clears it";
}

TEST_F(TsettingsTest, FillingFailures)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        std::string message;
    };
    const Case cases[] = {
        {"no languages file", [&] { fs::remove(dir.file("languages.ini")); },
         "Cannot open file \"" + dir.file("languages.ini") + "\". No such file or directory."},
        {"no catalogue", [&] { fs::remove(dir.file("newsfeeds.txt")); }, "File not found."},
        {"a blank catalogue line",
         [&] { dir.write("newsfeeds.txt", "DR,http://dr\r\n\r\nTV2,http://tv2\r\n"); },
         "List index out of bounds (0)."},
    };
    for (const auto& c : cases) {
        SetUp();
        c.arrange();
        messages.clear();
        open();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].text.toStdString(), c.message) << c.what;
        EXPECT_TRUE(dialog->isVisible()) << c.what;
        dialog->hide();
    }
    EXPECT_EQ(widget<QListWidget>(*dialog, "ListBox1")->count(), 1)
        << "the catalogue list stops at the bad line";
}

namespace {
int accessDenied(std::size_t)
{
    return EACCES;
}
} // namespace

TEST_F(TsettingsTest, UnwritableChoiceKeepsTheOldFile)
{
    dir.write("newsselected.txt", "DR\r\n");
    dir.write("news.html", "old");
    auto& d = open();
    select(widget<QListWidget>(d, "ListBox1"), 2);
    d.ListBox1Click();
    widget<QComboBox>(d, "ComboBox2")->setCurrentIndex(0);
    setWriteFaultHook(accessDenied);
    d.Button2Click();
    setWriteFaultHook(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "File access denied.");
    EXPECT_EQ(dir.read("newsselected.txt"), "DR\r\n");
    EXPECT_TRUE(fs::exists(dir.file("news.html"))) << "the news page is not deleted";
    EXPECT_EQ(settings.ObsFunktion, 0) << "the settings were stored before";
    EXPECT_TRUE(d.isVisible());
}

// A typed address without its scheme becomes an https address, and the user is told; text
// that cannot be an address is refused with a message; names from the catalogue and
// addresses with a scheme stay as typed.
TEST_F(TsettingsTest, TypedAddresses)
{
    struct Case
    {
        std::optional<QString> typed; // nothing: Cancel
        const char* added;            // nullptr: nothing added
        const char* message;          // nullptr: none
    };
    const Case cases[] = {
        {QStringLiteral("dr.dk/rss"), "https://dr.dk/rss",
         "Adressen er tilf\u00f8jet som https://dr.dk/rss"},
        {QStringLiteral("127.0.0.1:8765/feed.xml"), "https://127.0.0.1:8765/feed.xml",
         "Adressen er tilf\u00f8jet som https://127.0.0.1:8765/feed.xml"},
        {QStringLiteral("  eget.dk/rss?x=a b  "), "https://eget.dk/rss?x=a b",
         "Adressen er tilf\u00f8jet som https://eget.dk/rss?x=a b"},
        {QStringLiteral(""), nullptr, "\"\" er ikke en adresse; intet feed er tilf\u00f8jet"},
        {QStringLiteral("   "), nullptr, "\"   \" er ikke en adresse; intet feed er tilf\u00f8jet"},
        {QStringLiteral("dr dk/rss"), nullptr,
         "\"dr dk/rss\" er ikke en adresse; intet feed er tilf\u00f8jet"},
        {QStringLiteral("https://anne:hemmelig@eget.dk/rss"), "https://eget.dk/rss",
         "Brugernavn og adgangskode til https://eget.dk:443 er taget ud af adressen; der er "
         "ingen n\u00f8glering, s\u00e5 de huskes kun, til programmet lukkes"},
        {QStringLiteral("TV 2"), "TV 2", nullptr},
        {QStringLiteral("HTTP://eget.dk/rss"), "HTTP://eget.dk/rss", nullptr},
        {QStringLiteral("https://m\u00f8ller.dk/\u00e6bler"), "https://m\u00f8ller.dk/\u00e6bler",
         nullptr},
        {QStringLiteral("https://\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444/"
                        "\u043d\u043e\u0432\u043e\u0441\u0442\u0438"),
         "https://xn--e1afmkfd.xn--p1ai/%D0%BD%D0%BE%D0%B2%D0%BE%D1%81%D1%82%D0%B8",
         "Adressen er tilf\u00f8jet som "
         "https://xn--e1afmkfd.xn--p1ai/%D0%BD%D0%BE%D0%B2%D0%BE%D1%81%D1%82%D0%B8"},
        {QStringLiteral("\u4f8b\u3048.jp/rss \U0001F600"),
         "https://xn--r8jz45g.jp/rss%20%F0%9F%98%80",
         "Adressen er tilf\u00f8jet som https://xn--r8jz45g.jp/rss%20%F0%9F%98%80"},
        {QStringLiteral("https://\u4f8b \u3048.jp/rss"), nullptr,
         "\"https://\u4f8b \u3048.jp/rss\" er ikke en adresse; intet feed er tilf\u00f8jet"},
        {std::nullopt, nullptr, nullptr},
    };
    auto& d = open();
    for (const auto& c : cases) {
        const std::string what = c.typed ? c.typed->toStdString() : "Cancel";
        setInputHook([&c](const QString&, const QString&, int) { return c.typed; });
        messages.clear();
        settings.FeedsChanged = false;
        const QStringList before = chosen();
        d.Button7Click();
        if (c.added) {
            EXPECT_EQ(chosen(), before + QStringList{QString::fromUtf8(c.added)}) << what;
            EXPECT_TRUE(settings.FeedsChanged) << what;
        } else {
            EXPECT_EQ(chosen(), before) << what;
            EXPECT_FALSE(settings.FeedsChanged) << what;
        }
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u) << what;
            EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message)) << what;
        } else {
            EXPECT_TRUE(messages.empty()) << what;
        }
    }
    // The list shows what is saved: the file is Windows-1252.
    const QStringList shown = chosen();
    d.Button2Click();
    open();
    EXPECT_EQ(chosen(), shown);
}
