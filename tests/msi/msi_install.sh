#!/usr/bin/env bash
# The MSI under wine, as a deployment system would use it: a silent install
# into a fresh prefix of the test's own, the data files copied next to the
# programs (in the folder the Uninstall key names), a silent upgrade by a
# package one version higher built from the same template, a refused
# downgrade, and a silent uninstall. Before that, what the package says of
# itself: its entry in the list of programs, and the programs' versions.
#
# Usage: msi_install.sh key=value...
#   msi=       the package under test          version=  its version (a.b.c)
#   arch=      x86 or x64                      work=     a folder for logs and the second package
#   cmake=     cmake                           make=     make_msi.cmake
#   settings=  the build's msi-settings.cmake  readme=   the README it packs
#   updtool=, tkstat=, cli=   the built programs (UpdTool.exe, TkStat.dll, tkstat.exe)
#   data=      a data file to deploy next to the programs
#   wine=      the loader of the prefix's own width: wine starts its own
#              programs (msiexec, reg, cmd) 32-bit unless the 64-bit loader
#              runs them, and a 32-bit reg sees another Uninstall key
#   program_files_var=  the variable naming the folder the package must go to:
#              ProgramFiles (the default), or ProgramFiles(x86) for the x86
#              package in a 64-bit prefix, whose Uninstall entry then lies in
#              the registry's 32-bit view
#   upgrade=   0 to leave out the upgrade and the downgrade (default 1)
#   optional=  1 when a missing package skips the test (exit 77) instead of
#              failing it: another build makes it
# WINEPREFIX names the prefix, which is made anew; WINEARCH its width.
set -uo pipefail

msi='' version='' arch='' work='' cmake='' make='' settings='' readme=''
updtool='' tkstat='' cli='' data='' wine='' program_files_var=ProgramFiles upgrade=1 optional=0
for arg in "$@"; do
  key="${arg%%=*}"
  case "$key" in
    msi | version | arch | work | cmake | make | settings | readme | updtool | tkstat | cli | data | wine | \
      program_files_var | upgrade | optional)
      printf -v "$key" '%s' "${arg#*=}"
      ;;
    *)
      echo "msi_install.sh: unknown argument $arg" >&2
      exit 2
      ;;
  esac
done
if ((optional)) && [[ -n "$msi" && ! -f "$msi" ]]; then
  echo "SKIP: $msi is not built"
  exit 77
fi
for key in msi version arch work cmake make settings readme updtool tkstat cli data wine; do
  if [[ -z "${!key}" ]]; then
    echo "msi_install.sh: $key= is missing" >&2
    exit 2
  fi
done
if [[ ! -x "$wine" ]]; then
  echo "msi_install.sh: no wine loader at $wine (the 64-bit one comes with Debian's wine64)" >&2
  exit 2
fi
if [[ -z "${WINEPREFIX:-}" ]]; then
  echo "msi_install.sh: WINEPREFIX must name the test's own prefix (it is made anew)" >&2
  exit 2
fi

# wine's menu builder would write .desktop files outside the prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# A 32-bit package on 64-bit Windows registers in the 32-bit view.
if [[ "$program_files_var" == 'ProgramFiles(x86)' ]]; then
  uninstall_key='HKLM\Software\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
fi
# msiexec's exit code reaches us in the 8 bits of a process status.
install_failure=$((1603 & 255))
unknown_product=$((1605 & 255))

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
finish() {
  wineserver -k 2>/dev/null
  if ((failures > 0)); then
    echo "$failures check(s) failed; msiexec's logs are in $work"
    exit 1
  fi
  exit 0
}
stop() {
  fail "$*"
  finish
}

# msiexec with a verbose log; prints nothing, returns msiexec's exit code.
msiexec() {
  local log="$1"
  shift
  "$wine" msiexec "$@" /qn /l*v "$(winepath -w "$work/$log")" >/dev/null 2>&1
}
files_in() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort; }
property_of_msi() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v p="$2" '$1 == p { print $2 }'; }
property_of_log() { tr -d '\r' <"$work/$1" | sed -n "s/^Property(S): $2 = //p" | tail -n 1; }
setting() { sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$settings"; }
# A value of the product's Uninstall entry, as reg prints it ("REG_SZ\tvalue").
uninstall_value() {
  "$wine" reg query "$uninstall_key\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -F'    ' -v name="$2" '$2 == name { print $3 "\t" $4 }'
}

# "{ProductCode} DisplayVersion" of each product in the Uninstall key whose
# DisplayName is the package's product name.
registered() {
  "$wine" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk -F'    ' -v name="$product_name" '
    function emit() { if (shown == name) print key, version }
    /^HKEY_/ { emit(); key = $0; sub(/.*\\/, "", key); shown = ""; version = ""; next }
    $2 == "DisplayName" { shown = $4 }
    $2 == "DisplayVersion" { version = $4 }
    END { emit() }'
}

expect_registered() {
  local want="$1" what="$2" got
  got="$(registered)"
  if [[ "$got" == "$want" ]]; then
    ok "$what: the Uninstall key lists ${want:-no entry of the product}"
  else
    fail "$what: the Uninstall key lists [${got//$'\n'/; }], expected [${want}]"
  fi
}

# The installed programs are the built ones, with nothing else of ours.
expect_programs() {
  local what="$1" readme_want="$2" f name want
  local -a expected=(README.md TkStat.dll UpdTool.exe tkstat.exe)
  for f in "$updtool" "$tkstat" "$cli" "$readme_want"; do
    name="$(basename "$f")"
    [[ "$f" == "$readme_want" ]] && name=README.md
    if [[ ! -f "$dir/$name" ]]; then
      fail "$what: $name is not in $dir"
    elif ! cmp -s "$f" "$dir/$name"; then
      fail "$what: the installed $name differs from $f"
    fi
  done
  want="$(printf '%s\n' "${expected[@]}" "$(basename "$data")" | sort)"
  got="$(files_in "$dir")"
  if [[ "$got" != "$want" ]]; then
    fail "$what: $dir holds [${got//$'\n'/ }], expected [${want//$'\n'/ }]"
  else
    ok "$what: $dir holds ${want//$'\n'/ }, each as built"
  fi
}

rm -rf "$work"
mkdir -p "$work"
[[ -f "$msi" ]] || stop "$msi is missing: build the msi target first"

# The package itself: its architecture and its names.
template="$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')"
case "$arch" in
  x64) want_template='x64;1033' ;;
  *) want_template='Intel;1033' ;;
esac
[[ "$template" == "$want_template" ]] || fail "the package is marked \"$template\", not \"$want_template\""
product_name="$(property_of_msi "$msi" ProductName)"
first_code="$(property_of_msi "$msi" ProductCode)"
[[ "$(property_of_msi "$msi" ProductVersion)" == "$version" ]] ||
  fail "the package's ProductVersion is not $version"
shortcut="$(msiinfo export "$msi" Shortcut | tr -d '\r' | awk -F'\t' '$1 == "UpdToolMenu" { print $3 }')"
[[ -n "$product_name" && -n "$first_code" && -n "$shortcut" ]] ||
  stop "the package lacks its product name, ProductCode or Start-menu shortcut"

# What the list of programs shows of it: the publisher and its links, and no
# Change button, and the tool's icon. The install folder goes to the Uninstall key through
# ARPINSTALLLOCATION, set from INSTALLDIR before RegisterProduct runs.
publisher="$(setting TK_MSI_MANUFACTURER)"
help_link="$(setting TK_MSI_HELP_URL)"
about_link="$(setting TK_MSI_ABOUT_URL)"
[[ -n "$publisher" && -n "$help_link" && -n "$about_link" ]] ||
  stop "$settings lacks the manufacturer or the links"
arp_ok=1
for pair in "Manufacturer=$publisher" "ARPHELPLINK=$help_link" "ARPURLINFOABOUT=$about_link" \
  "ARPNOMODIFY=1" "ARPPRODUCTICON=UpdTool.ico"; do
  got="$(property_of_msi "$msi" "${pair%%=*}")"
  if [[ "$got" != "${pair#*=}" ]]; then
    fail "the package's ${pair%%=*} is \"$got\", not \"${pair#*=}\""
    arp_ok=0
  fi
done
((arp_ok)) && ok "the package names $publisher, $help_link, $about_link, ARPNOMODIFY=1 and its icon"
[[ "$(msiinfo export "$msi" Icon | tr -d '\r' | awk -F'\t' 'NR > 3 { print $1 }')" == UpdTool.ico ]] ||
  fail "the package's Icon table does not hold UpdTool.ico"
sequence_of() {
  msiinfo export "$msi" InstallExecuteSequence | tr -d '\r' | awk -F'\t' -v a="$1" '$1 == a { print $3 }'
}
location_action="$(msiinfo export "$msi" CustomAction | tr -d '\r' |
  awk -F'\t' '$3 == "ARPINSTALLLOCATION" && $4 == "[INSTALLDIR]" { print $1 }')"
if [[ -z "$location_action" ]]; then
  fail "no custom action sets ARPINSTALLLOCATION to [INSTALLDIR]"
elif ! (($(sequence_of CostFinalize) < $(sequence_of "$location_action") &&
  $(sequence_of "$location_action") < $(sequence_of RegisterProduct))); then
  fail "$location_action does not run between CostFinalize and RegisterProduct"
else
  ok "$location_action sets ARPINSTALLLOCATION to [INSTALLDIR] before RegisterProduct"
fi

# The programs' rows carry their versions (the version resources'; TkStat.dll
# keeps its fixed record), which Windows Installer compares before it
# replaces an installed file.
file_version() {
  msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' -v f="$1" '$1 == f { print $5 }'
}
versions_ok=1
expected_versions=(UpdToolExe "$version.0" TkStatDll 1.4.0.0 TkStatExe "$version.0")
for ((i = 0; i < ${#expected_versions[@]}; i += 2)); do
  got="$(file_version "${expected_versions[i]}")"
  if [[ "$got" != "${expected_versions[i + 1]}" ]]; then
    fail "the File table gives ${expected_versions[i]} the version \"$got\", not ${expected_versions[i + 1]}"
    versions_ok=0
  fi
done
((versions_ok)) && ok "the File table gives the programs their versions (${expected_versions[*]})"

# A fresh prefix: nothing installed before.
wineserver -k 2>/dev/null
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 || stop "wineboot could not make $WINEPREFIX"

# 1. The silent install.
msiexec install.log /i "$(winepath -w "$msi")"
rc=$?
((rc == 0)) || stop "msiexec /i $(basename "$msi") /qn exited with $rc"
ok "msiexec /i $(basename "$msi") /qn exited with 0"

program_files="$("$wine" cmd /c echo "%$program_files_var%" 2>/dev/null | tr -d '\r')"
installdir="$(property_of_log install.log INSTALLDIR)"
if [[ "$installdir" != "$program_files\\HrUpdater\\" ]]; then
  stop "installed into \"$installdir\", not into \"$program_files\\HrUpdater\\\""
fi
ok "installed into $installdir"
dir="$(winepath -u "$installdir")"
dir="${dir%/}"

# The product's entry in the list of programs.
entry_ok=1
for pair in "InstallLocation=REG_SZ	$installdir" "Publisher=REG_SZ	$publisher" \
  "HelpLink=REG_SZ	$help_link" "URLInfoAbout=REG_SZ	$about_link" "NoModify=REG_DWORD	0x1"; do
  got="$(uninstall_value "$first_code" "${pair%%=*}")"
  if [[ "$got" != "${pair#*=}" ]]; then
    fail "the Uninstall entry's ${pair%%=*} is \"${got//$'\t'/ }\", not \"${pair#*=}\""
    entry_ok=0
  fi
done
((entry_ok)) && ok "the Uninstall entry names $installdir, $publisher, its links, and NoModify"

# The data files come with each firmware release: a deployment copies them
# into the folder the Uninstall entry names.
location="$(uninstall_value "$first_code" InstallLocation)"
location="${location#*$'\t'}"
[[ -n "$location" ]] || stop "the Uninstall entry has no InstallLocation"
cp "$data" "$(winepath -u "$location")/"
expect_programs "install" "$readme"
expect_registered "$first_code $version" "install"

menu="$(winepath -u "$(property_of_log install.log ProgramMenuFolder)")"
link="${menu%/}/$shortcut.lnk"
if [[ ! -f "$link" ]]; then
  fail "no Start-menu shortcut at $link"
elif ! grep -aqF "${installdir}UpdTool.exe" "$link"; then
  fail "the shortcut $link does not lead to ${installdir}UpdTool.exe"
else
  ok "the Start-menu shortcut \"$shortcut\" leads to ${installdir}UpdTool.exe"
fi

timeout 120 "$wine" "$dir/tkstat.exe" --help >"$work/tkstat-help.txt" 2>&1
rc=$?
if ((rc == 0)); then
  ok "the installed tkstat.exe --help exited with 0"
else
  fail "the installed tkstat.exe --help exited with $rc (output in $work/tkstat-help.txt)"
fi

installed_code="$first_code"
if ((upgrade)); then
  # 2. A package one version higher, from the same template and settings; its
  # README carries a mark, so that the files after the upgrade show whose
  # they are.
  IFS=. read -r major minor build <<<"$version"
  next="$major.$minor.$((build + 1))"
  mkdir -p "$work/upgrade"
  cp "$readme" "$work/upgrade/README.md"
  echo "(the package of version $next built by the msi_install test)" >>"$work/upgrade/README.md"
  second="$work/upgrade/HrUpdater-$next-$arch.msi"
  "$cmake" -DSETTINGS="$settings" -DVERSION="$next" -DOUTPUT="$second" \
    -DREADME="$work/upgrade/README.md" -P "$make" || stop "make_msi.cmake could not build version $next"
  second_code="$(property_of_msi "$second" ProductCode)"
  [[ "$second_code" != "$first_code" ]] || fail "both packages have the ProductCode $first_code"

  msiexec upgrade.log /i "$(winepath -w "$second")"
  rc=$?
  ((rc == 0)) || stop "msiexec /i $(basename "$second") /qn exited with $rc"
  ok "msiexec /i $(basename "$second") /qn exited with 0"
  expect_registered "$second_code $next" "upgrade"
  [[ "$(property_of_log upgrade.log WIX_UPGRADE_DETECTED)" == "$first_code" ]] ||
    fail "the upgrade did not find version $version ($first_code) to replace"
  msiexec remove-first.log /x "$first_code"
  rc=$?
  if ((rc == unknown_product)); then
    ok "msiexec /x $first_code (version $version) exited with 1605 (unknown product): it is gone"
  else
    fail "msiexec /x $first_code (version $version) exited with $rc, not 1605 (unknown product)"
  fi
  expect_programs "upgrade" "$work/upgrade/README.md"
  [[ -f "$link" ]] || fail "the Start-menu shortcut is gone after the upgrade"

  # 3. The older package does not replace the newer one.
  msiexec downgrade.log /i "$(winepath -w "$msi")"
  rc=$?
  if ((rc != install_failure)); then
    fail "msiexec /i $(basename "$msi") /qn over version $next exited with $rc, not 1603"
  elif [[ "$(property_of_log downgrade.log WIX_DOWNGRADE_DETECTED)" != "$second_code" ]]; then
    fail "msiexec /i $(basename "$msi") /qn failed, but not because it found version $next"
  else
    ok "msiexec /i $(basename "$msi") /qn over version $next exited with 1603: a newer version is installed"
  fi
  expect_registered "$second_code $next" "downgrade refused"
  installed_code="$second_code"
fi

# 4. The silent uninstall takes the programs and the shortcut, and leaves
# the data files it did not bring.
msiexec uninstall.log /x "$installed_code"
rc=$?
if ((rc == 0)); then
  ok "msiexec /x $installed_code /qn exited with 0"
else
  fail "msiexec /x $installed_code /qn exited with $rc"
fi
expect_registered "" "uninstall"
left="$(files_in "$dir")"
if [[ "$left" != "$(basename "$data")" ]]; then
  fail "after the uninstall $dir holds [${left//$'\n'/ }], expected only $(basename "$data")"
else
  ok "after the uninstall $dir holds only $(basename "$data")"
fi
[[ ! -e "$link" ]] || fail "the Start-menu shortcut is still there after the uninstall"

finish
