// SPDX-License-Identifier: MIT
#include "desktop_settings/nls.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "base/posix.h"
#include "desktop_settings/desktop_formats.h"
#include "desktop_settings/settings_file.h"
#include "text/codepage.h"

namespace desktop_settings {

namespace {
LocaleId EnvironmentLocale();
}  // namespace

namespace {

// Initialised on first use, so that the start-up load of another unit can ask for it
// during static initialisation.
LocaleId& ThreadLocale() {
  static LocaleId locale = EnvironmentLocale();
  return locale;
}

// Unicode text of bytes in the given codeset, through iconv for anything but UTF-8/ASCII.
std::optional<std::u32string> Decode(std::string_view bytes, const char* codeset) {
  const std::string cs = codeset != nullptr ? codeset : "";
  if (cs == "UTF-8" || cs == "utf8" || cs == "UTF8") return text::DecodeUtf8(bytes);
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
  std::string out(in.size() * 4 + 8, '\0');
  char* inp = in.data();
  std::size_t inleft = in.size();
  char* outp = out.data();
  std::size_t outleft = out.size();
  const std::size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || inleft != 0) return std::nullopt;
  out.resize(out.size() - outleft);
  return text::DecodeUtf8(out);
}

}  // namespace

namespace {

// The locale that the environment names for numbers: the first set and non-empty of
// LC_ALL, LC_NUMERIC and LANG; "C" when none is.
LocaleId EnvironmentLocale() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (auto v = base::NonEmptyEnv(name)) return *v;
  return "C";
}

}  // namespace

std::string UserLocaleConfPath() { return UserConfigFile("locale.conf"); }

namespace {

// LC_NUMERIC, else LANG, of a locale.conf: the lines of a settings file (settings_file.h),
// a key's "export " prefix dropped, a value's quotes dropped.
// Nothing when the file is missing, no regular file, or names neither.
std::optional<LocaleId> LocaleConfLocale(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // A long file is read as far as the limit.
  const auto file = ReadSettingsFile(path);
  if (!file) return std::nullopt;
  // KEY=value lines; a value may be quoted.
  std::map<std::string, std::string> conf;
  for (const SettingsLine& line : SettingsLines(file->text)) {
    if (!line.value) continue;
    std::string_view key = line.key;
    if (key.rfind("export ", 0) == 0) key.remove_prefix(7);
    std::string_view value = *line.value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    conf[std::string(key)] = std::string(value);
  }
  return NumbersLocaleOf(conf);
}

}  // namespace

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
    const auto b = text::UnicodeToCp1252(ch);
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
  if (radix != nullptr) result = DecimalTextToCp1252(radix, codeset);
  freelocale(loc);
  return result;
}

}  // namespace desktop_settings
