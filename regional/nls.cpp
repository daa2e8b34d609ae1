/*
 * Works out which locale the user's number formats follow and how that locale writes its decimal
 * point in code page 1252. UserDefaultLocale asks the desktop's setting, then locale.conf, then
 * the environment, and the first that names a locale wins. LocaleDecimalText turns a locale name
 * into the decimal text through the C library. A source that is absent or unreadable yields
 * nothing, which sends the search on to the next.
 */
#include "regional/nls.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>

#include "text/codepage.h"
#include "regional/desktop_formats.h"
#include "base/posix.h"

namespace platform {
namespace {

// Initialised on first use, so that the start-up load of another unit can ask for it
// during static initialisation.
LocaleId& ThreadLocale() {
  // A plain static: one value serves the whole process, and the environment is read only on the
  // first call.
  static LocaleId locale = EnvironmentLocale();
  return locale;
}

// KEY=value lines: "#" starts a comment line, the value may be quoted.
std::map<std::string, std::string> ParseLocaleConf(const std::string& text) {
  // A later line for the same key replaces an earlier one. The line export LANG="de_DE.UTF-8"
  // gives the key LANG and the value de_DE.UTF-8.
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    const auto eq = line.find('=', first);
    if (eq == std::string::npos) continue;
    std::string key = line.substr(first, eq - first);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    if (key.rfind("export ", 0) == 0) key = key.substr(7);
    std::string value = line.substr(eq + 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    const auto vstart = value.find_first_not_of(" \t");
    value = vstart == std::string::npos ? std::string() : value.substr(vstart);
    // Quotes go only as a matching pair, and after the trimming, so blanks inside them stay.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    out[key] = value;
  }
  return out;
}

// Unicode text of bytes in the given codeset, through iconv for anything but UTF-8/ASCII.
std::optional<std::u32string> Decode(std::string_view bytes, const char* codeset) {
  const std::string cs = codeset != nullptr ? codeset : "";
  if (cs == "UTF-8" || cs == "utf8" || cs == "UTF8") return DecodeUtf8(bytes);
  // The C library names plain ASCII "ANSI_X3.4-1968" in the C locale; a null or empty codeset is
  // treated alike, and a byte from 0x80 up fails the whole text.
  if (cs.empty() || cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII") {
    std::u32string out;
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
      out.push_back(static_cast<unsigned char>(c));
    }
    return out;
  }
  iconv_t cd = iconv_open("UTF-8", cs.c_str());
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (iconv_t)-1 is how iconv_open reports failure.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(bytes);
  // UTF-8 needs at most four bytes for a character: 3 bytes of input get a buffer of 20.
  std::string out(in.size() * 4 + 8, '\0');
  char* inp = in.data();
  std::size_t inleft = in.size();
  char* outp = out.data();
  std::size_t outleft = out.size();
  const std::size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  // Input left over, such as a character cut short, counts as failure, so no partial text gets
  // out.
  if (rc == static_cast<std::size_t>(-1) || inleft != 0) return std::nullopt;
  out.resize(out.size() - outleft);
  return DecodeUtf8(out);
}

}  // namespace

std::optional<std::string> NonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

LocaleId EnvironmentLocale() {
  // The order in which POSIX settles a locale category; a variable set to nothing counts as unset.
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (auto v = NonEmptyEnv(name)) return *v;
  return "C";
}

std::string UserConfigFile(const char* name) {
  if (auto xdg = NonEmptyEnv("XDG_CONFIG_HOME")) return *xdg + "/" + name;
  if (auto home = NonEmptyEnv("HOME")) return *home + "/.config/" + name;
  return {};
}

std::string UserLocaleConfPath() { return UserConfigFile("locale.conf"); }

std::optional<SettingsFileText> ReadSettingsFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. The fstat below looks at the opened descriptor, so
  // the file tested is the file read.
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return std::nullopt;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  constexpr std::size_t kLimit = std::size_t{64} * 1024;
  SettingsFileText out;
  // One byte beyond the limit tells whether there is more.
  out.text.resize(kLimit + 1);
  std::size_t got = 0;
  bool failed = false;
  while (got < out.text.size()) {
    const ssize_t n =
        RetryOnEintr([&] { return read(fd.get(), out.text.data() + got, out.text.size() - got); });
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (failed) return std::nullopt;
  // A file of 65536 bytes is complete; one of 70000 stops at 65537 read, is marked incomplete and
  // is cut to 65536.
  out.complete = got <= kLimit;
  out.text.resize(std::min(got, kLimit));
  return out;
}

std::optional<LocaleId> LocaleConfLocale(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // A long file is read as far as the limit.
  const auto file = ReadSettingsFile(path);
  if (!file) return std::nullopt;
  const auto conf = ParseLocaleConf(file->text);
  // An empty LC_NUMERIC does not end the search: LANG is tried next.
  for (const char* key : {"LC_NUMERIC", "LANG"}) {
    const auto it = conf.find(key);
    if (it != conf.end() && !it->second.empty()) return it->second;
  }
  return std::nullopt;
}

LocaleId UserDefaultLocale() {
  if (auto desktop = DesktopFormatsLocale()) return *desktop;
  if (auto conf = LocaleConfLocale(UserLocaleConfPath())) return *conf;
  return EnvironmentLocale();
}

LocaleId GetThreadLocale() { return ThreadLocale(); }
void SetThreadLocale(LocaleId locale) noexcept { ThreadLocale() = std::move(locale); }

std::optional<std::string> DecimalTextToCp1252(std::string_view bytes, const char* codeset) {
  const auto text = Decode(bytes, codeset);
  if (!text) return std::nullopt;
  std::string out;
  for (char32_t ch : *text) {
    // One character without a place in the code page rejects the whole text; no substitute is put
    // in.
    const auto b = UnicodeToCp1252(ch);
    if (!b) return std::nullopt;
    out.push_back(static_cast<char>(*b));
  }
  return out;
}

std::optional<std::string> LocaleDecimalText(const LocaleId& locale) {
  // The decimal point and the codeset it is written in come from one locale object.
  locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, locale.c_str(), nullptr);
  if (loc == nullptr) return std::nullopt;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  const char* codeset = nl_langinfo_l(CODESET, loc);
  std::optional<std::string> result;
  // The strings from nl_langinfo_l belong to the locale object, so they are converted into a
  // string of our own before freelocale.
  if (radix != nullptr) result = DecimalTextToCp1252(radix, codeset);
  freelocale(loc);
  return result;
}

}  // namespace platform
