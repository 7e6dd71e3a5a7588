// SPDX-License-Identifier: MIT
#include "gui/platform/filedialog.h"
#include "gui/platform/mnemonics.h"
#include "support/formfixture.h"
#include "support/loopbackserver.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <functional>
#include <thread>

using namespace nuvio;
using CommandsTest = test::FormFixture;

namespace {

void writePages(test::TempDir& dir)
{
    for (const char* page : {"index", "search", "about", "netradio"})
        dir.write(std::string(page) + ".html",
                  std::string("<html><head><title>") + page + "</title></head></html>");
}

} // namespace

TEST_F(CommandsTest, MenuCaptionsNamesAndShortcut)
{
    auto& f = create();
    struct Item
    {
        const char* name;
        const char* caption;
    };
    const Item menus[] = {
        {"Filer1", "Filer"}, {"Vis1", "Vis"}, {"Funktioner1", "Funktioner"}, {"Hjlp1", "Hjælp"}};
    QStringList titles;
    for (QAction* action : f.menuBar()->actions())
        titles << action->text();
    ASSERT_EQ(titles.size(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* menu = f.findChild<QMenu*>(QString::fromLatin1(menus[i].name));
        ASSERT_TRUE(menu) << menus[i].name;
        EXPECT_EQ(withoutMnemonic(menu->title()), QString::fromUtf8(menus[i].caption));
        EXPECT_EQ(titles[i], menu->title());
    }
    // Alt and a letter of its own open each menu: "Filer" and "Funktioner" do not share F.
    EXPECT_EQ(titles, QStringList({"&Filer", "&Vis", "F&unktioner", QString::fromUtf8("&Hjælp")}));
    const Item items[] = {{"Afslut1", "Afslut"},
                          {"Startside1", "Startside"},
                          {"Nyheder1", "Nyheder"},
                          {"NetRadio1", "NetRadio"},
                          {"Sgeside1", "Søgeside"},
                          {"RefreshNow", "Opdatér nyheder nu"},
                          {"Opdatrnuvio1", "Opdatér def.filer"},
                          {"Indstillinger1", "Indstillinger"},
                          {"Hjlp2", "Hjælp"},
                          {"Om1", "Om"}};
    for (const auto& item : items) {
        auto* action = f.findChild<QAction*>(QString::fromLatin1(item.name));
        ASSERT_TRUE(action) << item.name;
        EXPECT_EQ(withoutMnemonic(action->text()), QString::fromUtf8(item.caption)) << item.name;
    }
    EXPECT_EQ(widget<QAction>(f, "Hjlp2")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(widget<QAction>(f, "RefreshNow")->shortcut(), QKeySequence(Qt::Key_F5));
    const auto tools = widget<QMenu>(f, "Funktioner1")->actions();
    EXPECT_EQ(tools.indexOf(widget<QAction>(f, "RefreshNow")) + 1,
              tools.indexOf(widget<QAction>(f, "Opdatrnuvio1")))
        << "the news refresh just before the definition files' update";
    const auto helpItems = widget<QMenu>(f, "Hjlp1")->actions();
    ASSERT_EQ(helpItems.size(), 3);
    EXPECT_TRUE(helpItems[1]->isSeparator());

    EXPECT_EQ(widget<QToolButton>(f, "ToolButton1")->toolTip(), "Vis nyhederne");
    EXPECT_EQ(widget<QToolButton>(f, "ToolButton2")->toolTip(), "NetRadio");
    EXPECT_EQ(widget<QToolButton>(f, "ToolButton3")->toolTip(), QString::fromUtf8("Søg på nettet"));
    // Crisp on a 2x screen: each image has a drawn 32-pixel version, not a scaled one.
    for (QToolButton* button :
         {widget<QToolButton>(f, "ToolButton1"), widget<QToolButton>(f, "ToolButton2"),
          widget<QToolButton>(f, "ToolButton3")}) {
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << button->objectName().toStdString();
        EXPECT_TRUE(button->icon().availableSizes().contains(QSize(32, 32)))
            << button->objectName().toStdString();
    }
    EXPECT_EQ(widget<QToolBar>(f, "ToolBar1")->height(), 29);
    EXPECT_GE(widget<QStatusBar>(f, "StatusBar1")->height(), 17) << "more where the font needs it";
    EXPECT_FALSE(widget<QLabel>(f, "Label1")->isVisible());
    EXPECT_EQ(withoutMnemonic(widget<QLabel>(f, "Label1")->text()), "Opdaterer nyheder");
    EXPECT_EQ(withoutMnemonic(widget<QLabel>(f, "Label2")->text()), "Opdatering komplet");

    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(f.quitRequested()) << "Ctrl+Q quits like \"Afslut\"";
}

TEST_F(CommandsTest, EachCommandShowsItsPageInItsView)
{
    writePages(dir);
    writeHive("\"UserLanguage\"=\"English\"\n");
    auto& f = create();
    f.show();
    const std::string base = "file://" + dir.path() + "/";
    struct Case
    {
        std::function<void()> command;
        QWebEngineView* view;
        std::string url;
    };
    const Case cases[] = {
        {[&] { widget<QAction>(f, "Sgeside1")->trigger(); },
         widget<QWebEngineView>(f, "WebBrowser1"), base + "search.html?l=english"},
        {[&] { widget<QAction>(f, "NetRadio1")->trigger(); },
         widget<QWebEngineView>(f, "RadioBrowser"), base + "netradio.html?l=english"},
        {[&] { widget<QAction>(f, "Startside1")->trigger(); },
         widget<QWebEngineView>(f, "WebBrowser1"), base + "index.html?l=english"},
        {[&] { QTest::mouseClick(widget<QToolButton>(f, "ToolButton2"), Qt::LeftButton); },
         widget<QWebEngineView>(f, "RadioBrowser"), base + "netradio.html?l=english"},
        {[&] { widget<QAction>(f, "Om1")->trigger(); }, widget<QWebEngineView>(f, "WebBrowser1"),
         base + "about.html?l=english"},
        {[&] { QTest::mouseClick(widget<QToolButton>(f, "ToolButton3"), Qt::LeftButton); },
         widget<QWebEngineView>(f, "WebBrowser1"), base + "search.html?l=english"},
    };
    for (const auto& c : cases) {
        c.command();
        EXPECT_EQ(f.frontView(), c.view) << c.url;
        EXPECT_EQ(c.view->url().toString().toStdString(), c.url);
    }
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(CommandsTest, OpenRadioPageIsNotReloaded)
{
    writePages(dir);
    auto& f = create();
    f.show();
    f.NetRadio1Click();
    ASSERT_TRUE(test::waitForLoad(widget<QWebEngineView>(f, "RadioBrowser")));
    test::evaluate(widget<QWebEngineView>(f, "RadioBrowser"),
                   QStringLiteral("window.playing = 'yes'"));
    f.Startside1Click();
    EXPECT_EQ(f.frontView(), widget<QWebEngineView>(f, "WebBrowser1"));

    QSignalSpy loads(widget<QWebEngineView>(f, "RadioBrowser"), &QWebEngineView::loadStarted);
    f.NetRadio1Click();
    EXPECT_EQ(f.frontView(), widget<QWebEngineView>(f, "RadioBrowser"));
    QTest::qWait(300);
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(
        test::evaluate(widget<QWebEngineView>(f, "RadioBrowser"), QStringLiteral("window.playing"))
            .toString(),
        "yes");
}

TEST_F(CommandsTest, HelpGoesToTheSystemBrowserInTheUsersLanguage)
{
    ::setenv("NUVIO_SERVER_URL", "http://127.0.0.1:9/", 1);
    writeHive("\"UserLanguage\"=\"Svenska\"\n");
    auto& f = create();
    ::unsetenv("NUVIO_SERVER_URL");
    QWebEngineView* front = f.frontView();
    widget<QAction>(f, "Hjlp2")->trigger();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "http://127.0.0.1:9/help/index.php?lang=svenska");
    EXPECT_EQ(f.frontView(), front);

    // Without a vendor server, the help that came with the program.
    form.reset();
    opener.opened.clear();
    auto& offline = create();
    widget<QAction>(offline, "Hjlp2")->trigger();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "file://" + dir.file("help.html"));
}

TEST_F(CommandsTest, SettingsCommandOrder)
{
    auto& f = create();
    f.show();
    program.ServerBaseURL = "http://127.0.0.1:1/"; // without one a new language fetches nothing
    struct Case
    {
        const char* what;
        bool changeFeeds;
        std::string newLanguage;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"nothing changed", false, "Dansk", {"dialog"}},
        {"feeds changed", true, "Dansk", {"dialog", "UpdateNews", "VisNyheder"}},
        {"language changed", false, "English", {"dialog", "LoadLanguage", "UpdateDefinitionFiles"}},
        {"changed back", false, "Dansk", {"dialog", "LoadLanguage", "UpdateDefinitionFiles"}},
        {"only letter case", false, "dansk", {"dialog", "LoadLanguage", "UpdateDefinitionFiles"}},
        {"both",
         true,
         "Dansk",
         {"dialog", "UpdateNews", "VisNyheder", "LoadLanguage", "UpdateDefinitionFiles"}},
    };
    std::vector<std::string> calls;
    QObject::connect(&f, &TForm1::newsRefreshed, [&] {
        EXPECT_FALSE(settings.FeedsChanged) << "cleared before the refresh";
        calls.push_back("UpdateNews");
    });
    QObject::connect(&f, &TForm1::newsShown, [&] { calls.push_back("VisNyheder"); });
    for (const auto& c : cases) {
        calls.clear();
        MainWindowCommands commands;
        commands.showSettingsDialog = [&] {
            EXPECT_FALSE(settings.FeedsChanged) << "cleared before the dialog opens";
            calls.push_back("dialog");
            settings.FeedsChanged = c.changeFeeds;
            settings.UserLanguage = c.newLanguage;
        };
        commands.LoadLanguage = [&] { calls.push_back("LoadLanguage"); };
        commands.UpdateDefinitionFiles = [&] { calls.push_back("UpdateDefinitionFiles"); };
        f.setCommands(commands);
        settings.FeedsChanged = true;
        widget<QAction>(f, "Indstillinger1")->trigger();
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(hiveValue("UserLanguage"), c.newLanguage) << c.what << ": saved at once";
    }

    calls.clear();
    MainWindowCommands commands;
    commands.UpdateDefinitionFiles = [&] { calls.push_back("UpdateDefinitionFiles"); };
    f.setCommands(commands);
    widget<QAction>(f, "Opdatrnuvio1")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"UpdateDefinitionFiles"}));

    // The news refresh now, from the menu, F5 and the tray menu; refused while one runs.
    test::LoopbackServer slow;
    slow.server().Get("/feed", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        response.set_content("<rss><channel><title>t</title></channel></rss>", "text/xml");
    });
    slow.start();
    dir.write("newsfeeds.txt", "");
    dir.write("newsselected.txt", slow.url("/feed") + "\r\n");
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* now = widget<QAction>(f, "RefreshNow");
    for (const auto& ask : std::vector<std::function<void()>>{
             [&] { now->trigger(); }, [&] { QTest::keyClick(&f, Qt::Key_F5); },
             [&] { widget<QAction>(f, "TrayRefreshNow")->trigger(); }}) {
        calls.clear();
        bool enabledDuring = true;
        QTimer::singleShot(150, &f, [&] {
            enabledDuring = now->isEnabled();
            ask();
        });
        ask();
        QTest::qWait(600);
        EXPECT_EQ(calls, (std::vector<std::string>{"UpdateNews"}));
        EXPECT_FALSE(enabledDuring);
        EXPECT_TRUE(now->isEnabled());
    }

    // Quitting while the dialog is open (the desktop ends the session): nothing more starts.
    calls.clear();
    commands.showSettingsDialog = [&] {
        calls.push_back("dialog");
        settings.FeedsChanged = true;
        settings.UserLanguage = "English";
        f.Afslut1Click();
    };
    commands.LoadLanguage = [&] { calls.push_back("LoadLanguage"); };
    f.setCommands(commands);
    widget<QAction>(f, "Indstillinger1")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"dialog"}));
    f.UpdateNews();
    widget<QTimer>(f, "Timer2")->start(0);
    QTest::qWait(100);
    EXPECT_EQ(calls, (std::vector<std::string>{"dialog"})) << "nor after the quit request";
}

TEST_F(CommandsTest, NewsCommandsShowTheStartPageUntilThereIsNews)
{
    writePages(dir);
    auto& f = create();
    f.show();
    f.NetRadio1Click();
    widget<QAction>(f, "Nyheder1")->trigger();
    EXPECT_EQ(f.frontView(), widget<QWebEngineView>(f, "WebBrowser1"));
    EXPECT_EQ(widget<QWebEngineView>(f, "WebBrowser1")->url().toString().toStdString(),
              "file://" + dir.path() + "/index.html?l=dansk");

    dir.write("news.html", "<html></html>");
    f.NetRadio1Click();
    QTest::mouseClick(widget<QToolButton>(f, "ToolButton1"), Qt::LeftButton);
    EXPECT_EQ(f.frontView(), widget<QWebEngineView>(f, "WebBrowser1"));
    const QUrl url = widget<QWebEngineView>(f, "WebBrowser1")->url();
    EXPECT_EQ(url.path().toStdString(), dir.path() + "/news.html");
    EXPECT_FALSE(url.query().isEmpty()) << "the date and time make every address new";
}

TEST_F(CommandsTest, TabNeverStopsInTheViewBehind)
{
    writePages(dir);
    auto& f = create();
    f.show();
    for (QWebEngineView* front :
         {widget<QWebEngineView>(f, "WebBrowser1"), widget<QWebEngineView>(f, "RadioBrowser"),
          widget<QWebEngineView>(f, "WebBrowser1")}) {
        if (front == widget<QWebEngineView>(f, "RadioBrowser"))
            f.NetRadio1Click();
        else
            f.Startside1Click();
        QWebEngineView* behind = front == widget<QWebEngineView>(f, "WebBrowser1")
                                     ? widget<QWebEngineView>(f, "RadioBrowser")
                                     : widget<QWebEngineView>(f, "WebBrowser1");
        // The widgets Tab visits, in the window's focus chain.
        int stops = 0;
        QWidget* widget = &f;
        do {
            widget = widget->nextInFocusChain();
            if (widget->isEnabled() && widget->isVisible() &&
                (widget->focusPolicy() & Qt::TabFocus)) {
                ++stops;
                EXPECT_FALSE(widget == behind || behind->isAncestorOf(widget))
                    << widget->metaObject()->className();
            }
        } while (widget != &f);
        EXPECT_GT(stops, 0);
        EXPECT_TRUE(front->isEnabled());
    }
}

TEST_F(CommandsTest, FeedsFromAndToOpmlFilesThroughTheFileMenu)
{
    dir.write("newsfeeds.txt", "Lokal,http://127.0.0.1:1/lokal\r\n");
    dir.write("in.opml", "<opml version=\"2.0\"><body><outline text=\"Mappe\"><outline text=\"L\" "
                         "xmlUrl=\"http://127.0.0.1:1/lokal\"/></outline></body></opml>");
    dir.write("not.opml", "<rss/>");
    dir.write("login.opml", "<opml version=\"2.0\"><body><outline text=\"L\" "
                            "xmlUrl=\"http://anne:hemmelig@127.0.0.1:1/lokal\"/></body></opml>");
    auto& f = create();
    std::vector<std::string> calls;
    QObject::connect(&f, &TForm1::newsRefreshed, [&] { calls.push_back("UpdateNews"); });
    QObject::connect(&f, &TForm1::newsShown, [&] { calls.push_back("VisNyheder"); });
    std::optional<QString> answer;
    std::vector<FileDialogTexts> asked;
    setFileDialogHook([&](FileDialogMode, const FileDialogTexts& texts) {
        asked.push_back(texts);
        return answer;
    });
    const auto hookGone = qScopeGuard([] { setFileDialogHook(nullptr); });

    struct Case
    {
        const char* what;
        const char* action;
        std::optional<std::string> file;
        QString message; // "" for none
        MessageIcon icon;
        std::vector<std::string> calls;
    };
    const QString in = QString::fromStdString(dir.file("in.opml"));
    const QString out = QString::fromStdString(dir.file("out"));
    const Case cases[] = {
        {"cancelled", "ImportFeeds", std::nullopt, {}, MessageIcon::None, {}},
        {"no OPML",
         "ImportFeeds",
         dir.file("not.opml"),
         QString::fromStdString(dir.file("not.opml")) + " er ikke en OPML-fil.",
         MessageIcon::Error,
         {}},
        {"a new feed: its news at once",
         "ImportFeeds",
         dir.file("in.opml"),
         "Feeds importeret fra " + in + QString::fromUtf8(": 1 tilføjet, 0 sprunget over"),
         MessageIcon::Information,
         {"UpdateNews", "VisNyheder"}},
        {"nothing new",
         "ImportFeeds",
         dir.file("in.opml"),
         "Feeds importeret fra " + in + ": 0 tilf" + QString::fromUtf8("ø") +
             "jet, 1 sprunget over",
         MessageIcon::Information,
         {}},
        {"a login in an address: taken out, and where it went said with the rest",
         "ImportFeeds",
         dir.file("login.opml"),
         "Feeds importeret fra " + QString::fromStdString(dir.file("login.opml")) + ": 0 tilf" +
             QString::fromUtf8("ø") +
             "jet, 1 sprunget over\nBrugernavn og adgangskode til http://127.0.0.1:1 er taget ud "
             "af adressen; der er ingen n" +
             QString::fromUtf8("ø") + "glering, s" + QString::fromUtf8("å") +
             " de huskes kun, til programmet lukkes",
         MessageIcon::Information,
         {}},
        {"a name without a suffix gets .opml",
         "ExportFeeds",
         dir.file("out"),
         "Feeds eksporteret til " + out + ".opml: 1",
         MessageIcon::Information,
         {}},
    };
    for (const auto& c : cases) {
        answer = c.file ? std::optional(QString::fromStdString(*c.file)) : std::nullopt;
        messages.clear();
        calls.clear();
        widget<QAction>(f, c.action)->trigger();
        ASSERT_EQ(messages.size(), c.message.isEmpty() ? 0u : 1u) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages[0].text, c.message) << c.what;
            EXPECT_EQ(messages[0].icon, c.icon) << c.what;
        }
        EXPECT_EQ(calls, c.calls) << c.what;
    }
    EXPECT_EQ(dir.read("newsselected.txt"), "Lokal\r\n");
    // Chosen by its catalogue name, exported by the name the imported file gave it.
    EXPECT_NE(dir.read("out.opml").find("text=\"L\""), std::string::npos);
    // The dialogs speak the interface language.
    EXPECT_EQ(asked.front().caption, QString::fromUtf8("Importér feeds"));
    EXPECT_EQ(asked.front().accept, QString::fromUtf8("Importér"));
    EXPECT_EQ(asked.back().caption, QString::fromUtf8("Eksportér feeds"));
    EXPECT_EQ(asked.back().filter, "OPML-filer (*.opml *.xml);;Alle filer (*)");
}
