#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the Debian package. Builds it in a tree of its own (installed under /usr, help
# file at its installed place, no tests), checks it with lintian, checks its documents (the
# copyright file, the changelog, the manual page) and that `cmake --install` installs the
# same files, installs it on this machine with apt-get, checks the installed desktop entry,
# AppStream metadata and icons, runs the installed program on a private X server ("Info"
# shows topic 100 of the installed help file, "Exit" ends it with code 0), and removes the
# package again whatever happened. Exits non-zero on any failure.
#
# This installs a package system-wide, so it runs only in continuous integration.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${TARVIK_PACKAGE_BUILD_DIR:-$top/build-package}"
package=tarvik-demo
prefix=/usr
help_file=$prefix/share/tarvik-demo/TARVIK.HLP
exe=$prefix/bin/TarvikProject

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

sudo=()
[[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
apt() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"
}
installed() {
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"
}
# Installed, or left half-way by a failed installation.
present() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) || return 1
  [[ -n "$status" && "$status" != not-installed && "$status" != config-files ]]
}

# The package that the README's Install blocks built on a new Debian root, where the stage
# before this one left it (with the files that `cmake --install` put in place from the same
# tree); otherwise a build of its own. Both install under /usr with the help file there, as
# $prefix and $help_file say.
handed=${TARVIK_README_PACKAGE_DIR:-$top/build-package-readme}
mkdir -p "$build"
if compgen -G "$handed/${package}_*.deb" >/dev/null && [[ -d "$handed/install-root" ]]; then
  echo "== the package that the README's Install blocks built"
  debs=("$handed"/"$package"_*.deb)
  staged_from=$handed/install-root
else
  cmake --preset package -S "$top" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DTARVIK_HELP_FILE="$help_file"
  cmake --build "$build" -j"$(nproc)"
  rm -f "$build"/"$package"_*.deb
  (cd "$build" && cpack -G DEB)
  debs=("$build"/"$package"_*.deb)
  staged_from=
fi
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no single $package package: ${debs[*]}"
deb=${debs[0]}

# dpkg-shlibdeps found the libraries: each is named by the package that holds it on this
# machine (the releases name some differently, libqt6core6 and libqt6core6t64). The font is
# named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=", $(sed 's/ ([^)]*)//g; s/ | /|/g' <<<"$depends"),"
for lib in libc.so.6 libstdc++.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6 libxcb.so.1; do
  owner=$(dpkg -S "*/$lib" 2>/dev/null | sed -n 's/^\([^:,]*\).*: .*/\1/p' | sort -u)
  [[ -n "$owner" ]] || fail "no installed package holds $lib"
  found=false
  for p in $owner; do [[ "$names" == *", $p,"* ]] && found=true; done
  $found || fail "Depends lacks the package of $lib ($owner)"
done
[[ "$names" == *", fonts-liberation|fonts-liberation2,"* ]] || fail "Depends lacks the font"

# lintian, as a distribution would run it: no error and no warning. Its notes (I:) are
# shown but do not count. An override would be shipped in the package with its reason
# beside it; there is none.
echo "== $(lintian --version)"
lintian_log=$build/lintian.log
lintian_status=0
lintian --display-info --fail-on error,warning "$deb" >"$lintian_log" 2>&1 || lintian_status=$?
cat "$lintian_log"
if [[ "$lintian_status" -ne 0 ]] || grep -qE '^[EW]: ' "$lintian_log"; then
  fail "lintian found errors or warnings in $deb (exit $lintian_status)"
fi

# The package's documents, as the package holds them (a machine may keep documentation
# out of installations).
root=$build/deb-root
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
doc=$root$prefix/share/doc/$package
man_page=$root$prefix/share/man/man1/$(basename "$exe").1.gz
for file in "$doc/copyright" "$doc/changelog.gz" "$man_page"; do
  [[ -f "$file" ]] || fail "the package lacks ${file#"$root"}"
done
# The copyright file names MIT and carries the terms of LICENSE word for word.
grep -q 'MIT' "$doc/copyright" || fail "the copyright file does not name MIT"
diff -u <(sed -n '/^Permission/,$p' "$top/LICENSE") \
  <(sed -n '/^ Permission/,$p' "$doc/copyright" | sed 's/^ //; s/^\.$//') ||
  fail "the copyright file's licence terms differ from LICENSE"
# The newest entry of the changelog, and the newest release of the AppStream data, is this
# version.
newest=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l- -S Version)
[[ "$newest" == "$version" ]] || fail "the changelog's newest entry is $newest, the package $version"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$root$prefix"/share/metainfo/*.metainfo.xml | head -n1)
[[ "$release" == "$version" ]] || fail "the AppStream data's newest release is '$release', the package $version"
grep -q '<project_license>MIT</project_license>' "$root$prefix"/share/metainfo/*.metainfo.xml ||
  fail "the AppStream data does not name MIT as the project's licence"
# The manual page renders without a warning, under groff's own checks and as man shows it
# (the command is lintian's).
man_warnings=$(zcat "$man_page" | groff -ww -z -man 2>&1)
[[ -z "$man_warnings" ]] || fail "groff warns about the manual page: $man_warnings"
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man_page" 2>&1 >/dev/null)
[[ -z "$man_warnings" ]] || fail "man warns about the manual page: $man_warnings"
# cmake --install puts the same files in place as the package.
staged=${staged_from:-$build/install-root}
if [[ -z "$staged_from" ]]; then
  rm -rf "$staged"
  DESTDIR=$staged cmake --install "$build" >/dev/null
fi
diff -u <(cd "$root" && find . -type f | sort) <(cd "$staged" && find . -type f | sort) ||
  fail "cmake --install and the package install different files"
rm -rf "$root"
[[ -n "$staged_from" ]] || rm -rf "$staged"

# A package left from an earlier run would keep apt-get from installing this one.
if present; then apt remove -y "$package"; fi
trap 'if present && ! apt remove -y "$package"; then echo "FAIL: could not remove $package" >&2; exit 1; fi' EXIT
# Only what the package depends on: recommended packages would stay on this machine.
apt install -y --no-install-recommends "$deb"
installed || fail "$package is not installed"

# The desktop entry and the metadata as installed.
entry=$(dpkg -L "$package" | grep "^$prefix/share/applications/.*\.desktop$") || fail "no desktop entry installed"
metainfo=$(dpkg -L "$package" | grep "^$prefix/share/metainfo/.*\.metainfo\.xml$") || fail "no metainfo installed"
# Both validators silent but for AppStream's pedantic and informative notes.
entry_notes=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $entry: $entry_notes"
[[ -z "$entry_notes" ]] || fail "desktop-file-validate: $entry: $entry_notes"
metainfo_notes=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
  fail "appstreamcli validate: $metainfo: $metainfo_notes"
echo "$metainfo_notes"
if grep -qE '^[EW]: ' <<<"$metainfo_notes"; then fail "appstreamcli validate: $metainfo has errors or warnings"; fi
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $(basename "$entry")"

key() {
  sed -n "s/^$1=//p" "$entry" | head -n1
}
[[ "$(key Name)" == "Tarvik Demo Program" ]] || fail "Name is '$(key Name)'"
# The menu starts the program by the entry's Exec, found on PATH.
[[ "$(command -v "$(key Exec)")" == "$exe" ]] || fail "Exec '$(key Exec)' is not $exe"
icon=$(key Icon)
for size in 32x32 128x128; do
  png=$prefix/share/icons/hicolor/$size/apps/$icon.png
  [[ -f "$png" ]] || fail "no icon $png"
  identify -format '%wx%h' "$png" | grep -qx "$size" || fail "$png is not $size"
done

# The program must open the installed help file: the packaging build tree's copy goes, so
# that a program built to open that one shows no topic.
rm -f "$build/TARVIK.HLP"
# The first words of topic 100, as the help window shows them.
topic_start=$(sed -n '/^@topic 100 /{n;p;q}' "$help_file" | cut -c1-40)
[[ -n "$topic_start" ]] || fail "no topic 100 in $help_file"

# The installed program on a private X server. lib.sh sets its own exit trap, so it runs in
# a subshell and the package's removal above still follows.
(
  set +eu
  export TARVIK_EXE=$exe
  # The tests' build tree (scripts/test.sh makes it): the helpers that the e2e library
  # starts, the controls' places among them.
  export TARVIK_BUILD_DIR=${TARVIK_BUILD_DIR:-$top/build}
  source "$top/tests/e2e/lib.sh"
  e2e_init
  e2e_start_x
  e2e_start_program LC_ALL=C.UTF-8
  win=$(e2e_wait_main_window) || exit 1

  # Task bars group the window under the entry: its WM_CLASS is the entry's StartupWMClass.
  wm_class=$(e2e_prop "$win" WM_CLASS)
  e2e_expect_eq "$wm_class" "\"$(key StartupWMClass)\", \"$(key StartupWMClass)\"" "WM_CLASS against StartupWMClass"
  # GNOME Shell and KWin match it by the entry's own name too.
  app_id=$(basename "$entry" .desktop)
  e2e_expect_eq "$(e2e_prop "$win" _GTK_APPLICATION_ID)" "\"$app_id\"" "_GTK_APPLICATION_ID against the entry"
  e2e_expect_eq "$(e2e_prop "$win" _KDE_NET_WM_DESKTOP_FILE)" "\"$app_id\"" "_KDE_NET_WM_DESKTOP_FILE against the entry"

  # "Info" opens the help window with topic 100, titled by that topic.
  e2e_click_control "$win" Info
  help=$(e2e_wait_window '^Tarvik Demo Program Help$') || exit 1
  e2e_wait_ready "$help"
  # Its text, copied from the window as a user would, begins as the installed topic does.
  xdotool mousemove --sync --window "$help" 200 250 click 1
  e2e_key ctrl+a ctrl+c
  copied() {
    [[ "$(xclip -selection clipboard -o 2>/dev/null | head -c 40)" == "$topic_start" ]]
  }
  e2e_wait_until 15 copied ||
    e2e_fail "help text is '$(xclip -selection clipboard -o 2>/dev/null | head -c 80)', expected it to begin '$topic_start'"

  e2e_activate "$win"
  e2e_click_control "$win" Exit
  e2e_wait_exit 15
  e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code after Exit"
  e2e_expect_silent
)
echo "Package $deb: installed, checked and run"
