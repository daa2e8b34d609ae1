// SPDX-License-Identifier: MIT
// The current decimal symbol over real glibc locales: the one-character rule, the start-up
// load from the environment, the refresh from the user's locale.conf, and the settings
// watcher in a real event loop.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_settings/nls.h"
#include "desktop_settings/settings_watch.h"
#include "settings/dec_symbol.h"
#include "support/case_name.h"
#include "support/fake_window.h"
#include "support/support.h"
#include "support/temp_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Builds locales whose decimal point the installed ones do not offer, into a LOCPATH folder.
class BuiltLocales {
 public:
  static const fs::path& Dir() {
    static BuiltLocales instance;
    return instance.dir_;
  }

 private:
  BuiltLocales() {
    Build("semi_XX.UTF-8", "\"<U003B>\"");
    Build("eacute_XX.UTF-8", "\"<U00E9>\"");
    Build("empty_XX.UTF-8", "\"\"");  // localedef complains but writes it with -c
    // localedef refuses two characters: patch the two UTF-8 bytes of a built one-character
    // decimal point into two commas, which keeps every offset in the file.
    Build("double_XX.UTF-8", "\"<U00E9>\"");
    const fs::path numeric = dir_ / "double_XX.UTF-8" / "LC_NUMERIC";
    std::string bytes = ReadFile(numeric);
    const auto at = bytes.find("\xC3\xA9");
    if (at == std::string::npos) throw std::runtime_error("no decimal point to patch");
    bytes[at] = ',';
    bytes[at + 1] = ',';
    fs::remove(numeric);  // localedef hard-links equal category files across locales
    WriteFile(numeric, bytes);
  }

  void Build(const std::string& name, const std::string& decimal) {
    const fs::path src = dir_ / (name + ".src");
    WriteFile(src,
              "comment_char %\nescape_char /\n"
              "LC_IDENTIFICATION\ncopy \"en_US\"\nEND LC_IDENTIFICATION\n"
              "LC_CTYPE\ncopy \"en_US\"\nEND LC_CTYPE\n"
              "LC_NUMERIC\ndecimal_point " +
                  decimal + "\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
    const std::string cmd =
        "localedef -c -i '" + src.string() + "' -f UTF-8 '" + (dir_ / name).string() + "' >/dev/null 2>&1";
    [[maybe_unused]] const int rc = std::system(cmd.c_str());  // warnings give a non-zero code
    if (!fs::exists(dir_ / name / "LC_NUMERIC")) throw std::runtime_error("localedef failed for " + name);
  }

  TempFolder folder_{"locales"};
  fs::path dir_ = folder_.path();
};

struct LocaleCase {
  const char* locale;
  char symbol;

  friend std::string CaseName(const LocaleCase& c) {
    std::string name = c.locale;
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
  }
  friend std::ostream& operator<<(std::ostream& os, const LocaleCase& c) {
    return os << c.locale << " gives " << case_name::Quoted(std::string(1, c.symbol), '\'');
  }
};

class LocaleDecSymbolTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleDecSymbolTest, TakesOneCharacterElseThePoint) {
  const EnvGuard locpath("LOCPATH", BuiltLocales::Dir());
  const LocaleCase c = GetParam();
  EXPECT_EQ(static_cast<unsigned char>(LocaleDecSymbol(c.locale)), static_cast<unsigned char>(c.symbol));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleDecSymbolTest,
    ::testing::Values(LocaleCase{"de_DE.UTF-8", ','}, LocaleCase{"en_US.UTF-8", '.'},
                      LocaleCase{"ps_AF.UTF-8", '.'},  // U+066B is not in the code page
                      LocaleCase{"de_DE", ','},        // ISO-8859-1, decoded with its own codeset
                      LocaleCase{"C", '.'}, LocaleCase{"xx_NOWHERE.UTF-8", '.'},
                      LocaleCase{"semi_XX.UTF-8", ';'}, LocaleCase{"eacute_XX.UTF-8", '\xE9'},
                      LocaleCase{"empty_XX.UTF-8", '\0'}, LocaleCase{"double_XX.UTF-8", '.'}),
    ReadableName{});

TEST(DecimalText, ConvertsFromTheLocalesCodesetToTheCodePage) {
  EXPECT_EQ(desktop_settings::DecimalTextToCp1252("\xE2\x82\xAC", "UTF-8"),
            std::string("\x80"));  // euro sign
  EXPECT_EQ(desktop_settings::DecimalTextToCp1252("\xE9", "ISO-8859-1"), std::string("\xE9"));
  EXPECT_EQ(desktop_settings::DecimalTextToCp1252("\xA4", "ISO-8859-15"), std::string("\x80"));
  EXPECT_EQ(desktop_settings::DecimalTextToCp1252("\xE9", "UTF-8"), std::nullopt);  // not UTF-8
  EXPECT_EQ(desktop_settings::DecimalTextToCp1252("\xD9\xAB", "UTF-8"), std::nullopt);
  EXPECT_EQ(desktop_settings::DecimalTextToCp1252(",", "ANSI_X3.4-1968"), std::string(","));
}

// The probe program in a fresh process, with `env` and a PATH as its whole environment. Its
// standard error goes to a file of its own.
class Probe : public ChildProcess {
 public:
  Probe(std::vector<std::string> env, const char* mode)
      : ChildProcess({DECSYMBOL_PROBE, mode}, WithPath(std::move(env))) {}

  // Waits for the probe to end by itself: what it wrote on standard error, with its exit
  // status when that is not 0.
  std::string ErrorOutputAtExit() {
    const ProcessResult r = Finish();
    return r.exit_code == 0 ? r.errors : r.errors + "[exit status " + std::to_string(r.exit_code) + "]";
  }

 private:
  static std::vector<std::string> WithPath(std::vector<std::string> env) {
    env.emplace_back("PATH=/usr/bin:/bin");
    return env;
  }
};

struct StartCase {
  const char* name;
  std::vector<std::string> env;
  const char* locale_conf;  // nullptr: no file
  const char* start;
  const char* refresh;

  friend std::string CaseName(const StartCase& c) { return c.name; }
  friend std::ostream& operator<<(std::ostream& os, const StartCase& c) {
    os << "environment {";
    for (const auto& e : c.env) os << ' ' << e;
    os << " }, locale.conf " << (c.locale_conf ? case_name::Quoted(c.locale_conf) : "absent");
    return os << ", expected start " << c.start << " and refresh " << c.refresh;
  }
};

class StartupLoad : public ::testing::TestWithParam<StartCase> {};

// The start-up load takes the environment's locale; a refresh takes the user's default,
// which may differ.
TEST_P(StartupLoad, EnvironmentAtStartUserDefaultOnRefresh) {
  const StartCase c = GetParam();
  const TempFolder folder("cfg");
  const fs::path cfg = folder.path();
  if (c.locale_conf != nullptr) WriteFile(cfg / "locale.conf", c.locale_conf);
  std::vector<std::string> env = c.env;
  env.push_back("XDG_CONFIG_HOME=" + cfg.string());
  Probe probe(env, "refresh");
  EXPECT_EQ(probe.Line(), std::string("start ") + c.start);
  EXPECT_EQ(probe.Line(), std::string("refresh ") + c.refresh);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, StartupLoad,
    ::testing::Values(
        StartCase{"LcAllFirst",
                  {"LC_ALL=de_DE.UTF-8", "LC_NUMERIC=en_US.UTF-8", "LANG=en_US.UTF-8"},
                  nullptr,
                  "2C",
                  "2C"},
        StartCase{"LcNumericBeforeLang", {"LC_NUMERIC=de_DE.UTF-8", "LANG=en_US.UTF-8"}, nullptr, "2C", "2C"},
        StartCase{"EmptyOnesSkipped", {"LC_ALL=", "LC_NUMERIC=", "LANG=de_DE.UTF-8"}, nullptr, "2C", "2C"},
        StartCase{"NoneSet", {}, nullptr, "2E", "2E"},
        StartCase{
            "LocaleConfNumericOnRefresh", {"LC_ALL=en_US.UTF-8"}, "LC_NUMERIC=de_DE.UTF-8\n", "2E", "2C"},
        StartCase{"LocaleConfLangQuoted",
                  {"LC_ALL=de_DE.UTF-8"},
                  "# regional settings\nLANG=\"en_US.UTF-8\"\n",
                  "2C",
                  "2E"},
        StartCase{"LocaleConfNumericBeforeLang",
                  {"LANG=en_US.UTF-8"},
                  "LANG=en_US.UTF-8\nLC_NUMERIC='de_DE.UTF-8'\n",
                  "2E",
                  "2C"},
        StartCase{"LocaleConfNamingNeither", {"LC_ALL=de_DE.UTF-8"}, "LC_TIME=en_US.UTF-8\n", "2C", "2C"}),
    ReadableName{});

// A FIFO in place of locale.conf neither blocks the refresh nor counts as a setting.
TEST(StartupLoadFifo, ALocaleConfThatIsNoFileIsPassedOver) {
  const TempFolder folder("fifo");
  const fs::path cfg = folder.path();
  ASSERT_EQ(mkfifo((cfg / "locale.conf").c_str(), 0600), 0);
  Probe probe({"LC_ALL=de_DE.UTF-8", "XDG_CONFIG_HOME=" + cfg.string()}, "refresh");
  EXPECT_EQ(probe.Line(), "start 2C");
  EXPECT_EQ(probe.Line(), "refresh 2C");
}

// What stands at $XDG_CONFIG_HOME/plasma-localerc.
enum class PlasmaFile { kNone, kText, kFolder, kFifo, kUnopenable, kHuge };

struct SourceCase {
  const char* what;
  const char* desktop;       // XDG_CURRENT_DESKTOP; nullptr: unset
  const char* gnome_region;  // the line of GNOME's key in a GSettings key file; nullptr: none
  PlasmaFile plasma;
  const char* plasma_text;          // for kText
  const char* locale_conf;          // nullptr: no file
  const char* user_default;         // the locale that the refresh takes
  const char* symbol;               // its symbol, as the probe prints it
  const char* extra_env = nullptr;  // one more variable of the environment
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.what; }

class UserDefaultSources : public ::testing::TestWithParam<SourceCase> {};

// The order of the sources of the user's default: the desktop's formats setting (where the
// desktop is GNOME or KDE Plasma and it names a locale), locale.conf, the environment
// (LANG=fr_FR.UTF-8 throughout). Each case runs in a fresh process, since GIO fixes its
// settings backend and schemas once per process. GNOME's key is real GSettings over GIO's
// key-file backend (the session bus and dconf are the end-to-end tests' part), except in
// the case that uses dconf without any bus. Every case is silent.
TEST_P(UserDefaultSources, FirstSourceThatNamesALocaleWins) {
  const SourceCase c = GetParam();
  const TempFolder folder("sources");
  const fs::path root = folder.path();
  const fs::path cfg = root / "config";
  fs::create_directories(cfg);
  fs::create_directories(root / "runtime");
  std::vector<std::string> env = {"HOME=" + root.string(), "XDG_CONFIG_HOME=" + cfg.string(),
                                  "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
                                  "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "no-bus").string(),
                                  "LANG=fr_FR.UTF-8"};
  if (c.desktop != nullptr) env.push_back(std::string("XDG_CURRENT_DESKTOP=") + c.desktop);
  if (c.gnome_region != nullptr) {
    fs::create_directories(cfg / "glib-2.0" / "settings");
    WriteFile(cfg / "glib-2.0" / "settings" / "keyfile",
              std::string("[system/locale]\n") + c.gnome_region + "\n");
    env.emplace_back("GSETTINGS_BACKEND=keyfile");
  }
  if (c.extra_env != nullptr) {
    const std::string extra = c.extra_env;
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(extra);
  }
  const fs::path plasma = cfg / "plasma-localerc";
  switch (c.plasma) {
    case PlasmaFile::kNone:
      break;
    case PlasmaFile::kText:
      WriteFile(plasma, c.plasma_text);
      break;
    case PlasmaFile::kFolder:
      fs::create_directory(plasma);
      break;
    case PlasmaFile::kFifo:
      ASSERT_EQ(mkfifo(plasma.c_str(), 0600), 0);
      break;
    case PlasmaFile::kUnopenable:
      fs::create_symlink("plasma-localerc", plasma);
      break;  // a loop
    case PlasmaFile::kHuge: {
      // What KDE would write, followed by more than a settings file can hold.
      std::string text = "[Formats]\nLC_NUMERIC=de_DE.UTF-8\n";
      while (text.size() <= 70 * 1024) text += "# padding padding padding padding padding\n";
      WriteFile(plasma, text);
      break;
    }
  }
  if (c.locale_conf != nullptr) WriteFile(cfg / "locale.conf", c.locale_conf);

  Probe probe(env, "user-default");
  EXPECT_EQ(probe.Line(), "start 2C");  // the environment's, at start
  EXPECT_EQ(probe.Line(), std::string("user-default ") + c.user_default);
  EXPECT_EQ(probe.Line(), std::string("refresh ") + c.symbol);
  EXPECT_EQ(probe.ErrorOutputAtExit(), "");
}

constexpr const char* kConf = "LC_NUMERIC=en_GB.UTF-8\n";
constexpr const char* kDeRegion = "region='de_DE.UTF-8'";
constexpr const char* kPlasmaDe = "[Formats]\nLANG=fr_FR.UTF-8\nLC_NUMERIC=de_DE.UTF-8\n";
using PF = PlasmaFile;

INSTANTIATE_TEST_SUITE_P(
    Sources, UserDefaultSources,
    ::testing::Values(
        SourceCase{"GNOME's region", "GNOME", kDeRegion, PF::kNone, nullptr, kConf, "de_DE.UTF-8", "2C"},
        SourceCase{"GNOME in a list", "ubuntu:GNOME", kDeRegion, PF::kNone, nullptr, kConf, "de_DE.UTF-8",
                   "2C"},
        SourceCase{"GNOME's region empty", "GNOME", "region=''", PF::kNone, nullptr, kConf, "en_GB.UTF-8",
                   "2E"},
        SourceCase{"GNOME's region empty, no locale.conf", "GNOME", "region=''", PF::kNone, nullptr, nullptr,
                   "fr_FR.UTF-8", "2C"},
        // A value that is no text (the quote is not closed): GSettings gives the default.
        SourceCase{"GNOME's region malformed", "GNOME", "region=\"de_DE.UTF-8", PF::kNone, nullptr, kConf,
                   "en_GB.UTF-8", "2E"},
        // No schema at all where GIO looks for them.
        SourceCase{"GNOME's schema missing", "GNOME", kDeRegion, PF::kNone, nullptr, kConf, "en_GB.UTF-8",
                   "2E", "XDG_DATA_DIRS=/nonexistent"},
        // As without Debian's dconf-gsettings-backend: GIO falls back to a backend of its own.
        SourceCase{"GNOME without dconf", "GNOME", nullptr, PF::kNone, nullptr, kConf, "en_GB.UTF-8", "2E",
                   "GIO_MODULE_DIR=/nonexistent"},
        // dconf cannot make its folder in the runtime folder and complains on every use.
        SourceCase{"GNOME on a broken dconf", "GNOME", nullptr, PF::kNone, nullptr, kConf, "en_GB.UTF-8",
                   "2E", "XDG_RUNTIME_DIR=/dev/null"},
        SourceCase{"GNOME on dconf without a session bus", "GNOME", nullptr, PF::kNone, nullptr, kConf,
                   "en_GB.UTF-8", "2E"},
        // An unknown locale is taken as it is and gives the point.
        SourceCase{"GNOME's region not installed", "GNOME", "region='xx_NOWHERE.UTF-8'", PF::kNone, nullptr,
                   "LC_NUMERIC=de_DE.UTF-8\n", "xx_NOWHERE.UTF-8", "2E"},
        SourceCase{"KDE's LC_NUMERIC", "KDE", nullptr, PF::kText, kPlasmaDe, kConf, "de_DE.UTF-8", "2C"},
        SourceCase{"KDE's LANG", "KDE", nullptr, PF::kText, "[Formats]\nLANG=fr_FR.UTF-8\n", kConf,
                   "fr_FR.UTF-8", "2C"},
        SourceCase{"KDE's syntax", "KDE", nullptr, PF::kText,
                   "# written by hand\n[Translations]\nLANG=en_US.UTF-8\n\n[Formats][$i]\n"
                   "  LC_NUMERIC[de] = en_US.UTF-8\nLC_NUMERIC = de_DE.UTF-8  \r\n",
                   kConf, "de_DE.UTF-8", "2C"},
        SourceCase{"KDE's LC_NUMERIC deleted", "KDE", nullptr, PF::kText,
                   "[Formats]\nLC_NUMERIC=de_DE.UTF-8\nLANG=en_US.UTF-8\nLC_NUMERIC[$d]\n", kConf,
                   "en_US.UTF-8", "2E"},
        SourceCase{"KDE's entries outside [Formats]", "KDE", nullptr, PF::kText,
                   "LC_NUMERIC=de_DE.UTF-8\n[Translations]\nLANG=de_DE.UTF-8\n", kConf, "en_GB.UTF-8", "2E"},
        SourceCase{"KDE's file no INI", "KDE", nullptr, PF::kText,
                   "\x7f"
                   "ELF\x02\x01\xff\xfe\n[Formats\x01LANG=de_DE.UTF-8\n",
                   kConf, "en_GB.UTF-8", "2E"},
        SourceCase{"KDE's file a folder", "KDE", nullptr, PF::kFolder, nullptr, kConf, "en_GB.UTF-8", "2E"},
        SourceCase{"KDE's file a FIFO", "KDE", nullptr, PF::kFifo, nullptr, kConf, "en_GB.UTF-8", "2E"},
        SourceCase{"KDE's file unopenable", "KDE", nullptr, PF::kUnopenable, nullptr, kConf, "en_GB.UTF-8",
                   "2E"},
        SourceCase{"KDE's file huge", "KDE", nullptr, PF::kHuge, nullptr, kConf, "en_GB.UTF-8", "2E"},
        SourceCase{"another desktop", "XFCE", kDeRegion, PF::kText, kPlasmaDe, kConf, "en_GB.UTF-8", "2E"},
        SourceCase{"no desktop named", nullptr, kDeRegion, PF::kText, kPlasmaDe, kConf, "en_GB.UTF-8", "2E"},
        SourceCase{"locale.conf naming neither", "KDE", nullptr, PF::kNone, nullptr, "LC_TIME=en_GB.UTF-8\n",
                   "fr_FR.UTF-8", "2C"}),
    [](const ::testing::TestParamInfo<SourceCase>& source) {
      std::string name;
      for (const char* p = source.param.what; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
      return name;
    });

// The real watcher in the real program's start-up order: the broadcast arrives for an
// in-place write, an editor's replace by rename, a removal and a re-creation, also when the
// configuration folder did not exist at start.
TEST(SettingsWatch, EveryKindOfChangeRefreshes) {
  const TempFolder folder("watch");
  const fs::path root = folder.path();
  const fs::path cfg = root / "home" / ".config";  // does not exist yet
  const fs::path conf = cfg / "locale.conf";
  Probe probe({"LC_ALL=de_DE.UTF-8", "XDG_CONFIG_HOME=" + cfg.string()}, "watch");
  ASSERT_EQ(probe.Line(), "start 2C");
  ASSERT_EQ(probe.Line(), "ready 2C");

  fs::create_directories(cfg);
  WriteFile(conf, "LC_NUMERIC=en_US.UTF-8\n");
  std::optional<std::string> line;
  while ((line = probe.Line()) && *line != "refresh 2E") {
  }
  ASSERT_EQ(line, "refresh 2E") << "writing a new file in a new folder";

  WriteFile(conf, "LC_NUMERIC=de_DE.UTF-8\n");  // in place
  while ((line = probe.Line()) && *line != "refresh 2C") {
  }
  ASSERT_EQ(line, "refresh 2C") << "an in-place rewrite";

  WriteFile(cfg / "locale.conf.new", "LC_NUMERIC=en_US.UTF-8\n");
  fs::rename(cfg / "locale.conf.new", conf);  // as editors save
  while ((line = probe.Line()) && *line != "refresh 2E") {
  }
  ASSERT_EQ(line, "refresh 2E") << "a replace by rename";

  fs::remove(conf);  // back to the environment's locale
  while ((line = probe.Line()) && *line != "refresh 2C") {
  }
  ASSERT_EQ(line, "refresh 2C") << "a removal";

  WriteFile(conf, "LANG=en_US.UTF-8\n");
  while ((line = probe.Line()) && *line != "refresh 2E") {
  }
  ASSERT_EQ(line, "refresh 2E") << "a re-creation";

  kill(probe.pid(), SIGHUP);  // nothing changed, but the refresh runs all the same
  EXPECT_EQ(probe.Line(), "refresh 2E") << "SIGHUP";
}

// Qt's application object and the SIGHUP pipe for the in-process tests.
void StartEventLoopOnce() {
  static int argc = 1;
  static char name[] = "settings_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  desktop_settings::InstallHangupPipe();
}

// Notifications that arrive together - a file rewritten twice and SIGHUP - run the callback
// once, from the event loop, not from where they were noticed.
TEST(SettingsWatch, ABurstOfNotificationsRunsTheCallbackOnce) {
  StartEventLoopOnce();
  const TempFolder folder("burst");
  const fs::path cfg = folder.path();
  int runs = 0;
  desktop_settings::SettingsWatcher watcher({(cfg / "locale.conf").string()}, [&] { ++runs; });
  WriteFile(cfg / "locale.conf", "LC_NUMERIC=de_DE.UTF-8\n");
  WriteFile(cfg / "locale.conf", "LC_NUMERIC=en_US.UTF-8\n");
  raise(SIGHUP);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (runs == 0 && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(runs, 1);
  // Whatever was still on its way would show now.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < settle)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(runs, 1);
}

// In this process: a broadcast replaces the user's selection whatever changed, and leaves
// the window's display as it was until the next "Read".
TEST(SettingsWatch, BroadcastOverwritesSelectionButNotTheDisplay) {
  StartEventLoopOnce();

  const TempFolder folder("inproc");
  const fs::path cfg = folder.path();
  EnvGuard env("XDG_CONFIG_HOME", cfg.string());
  env.Set("LC_ALL", "en_US.UTF-8");
  FakeForm handlers(',');
  FakeWindow& w = handlers.window;
  TForm1& form = handlers.form;
  w.Click(form, SpeedButtonId::comma);
  form.ReadDecSymbolClick(nullptr);

  int refreshes = 0;
  desktop_settings::SettingsWatcher watcher({(cfg / "locale.conf").string()}, [&] {
    RefreshDecSymbol();
    ++refreshes;
  });
  auto wait_for_refresh = [&](int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (refreshes < count && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  };

  WriteFile(cfg / "locale.conf", "# nothing regional\n");
  wait_for_refresh(1);
  ASSERT_GE(refreshes, 1);
  EXPECT_EQ(DecSymbol, '.');
  EXPECT_EQ(w.captions[LabelId::Label3], ",");
  EXPECT_EQ(w.captions[LabelId::Label4], "NOT run GORVA.");
  EXPECT_EQ(w.down, SpeedButtonId::comma);

  DecSymbol = ';';
  const int before = refreshes;
  raise(SIGHUP);
  wait_for_refresh(before + 1);
  EXPECT_EQ(refreshes, before + 1);
  EXPECT_EQ(DecSymbol, '.');
}

}  // namespace
