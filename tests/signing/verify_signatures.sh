#!/usr/bin/env bash
# The signed programs and package of one Windows build, checked as they lie
# in the build folder, which is what the other tests run and the packages
# carry:
#   - osslsigncode verifies each file's SHA-256 Authenticode signature over
#     its bytes as they are, with the signing certificate as trust anchor (a
#     build's throwaway certificate chains to no root);
#   - a copy with one byte changed inside what the signature covers fails;
#   - each program's PE checksum is the one its bytes give;
#   - each program's version resource is complete;
#   - the signed tkstat.exe still runs under wine.
#
# Usage: verify_signatures.sh key=value... program=FILE@VERSION... [package=MSI]
#   osslsigncode=  the verifier           certificates= the trust anchor (PEM)
#   windres=       the cross windres, which reads a program's resources
#   company=       the company every version resource names
#   timestamped=   1 when the build was given a timestamp server
#   wine=          the wine loader; WINEPREFIX names a prefix of the build's width
#   work=          a folder for the altered copies
#   program=       a signed program and the file version its resource must hold
#   package=       a signed MSI
set -uo pipefail

osslsigncode='' certificates='' windres='' company='' timestamped=0 wine='' work=''
programs=() packages=()
for arg in "$@"; do
  key="${arg%%=*}"
  value="${arg#*=}"
  case "$key" in
    osslsigncode | certificates | windres | company | timestamped | wine | work)
      printf -v "$key" '%s' "$value"
      ;;
    program) programs+=("$value") ;;
    package) [[ -n "$value" ]] && packages+=("$value") ;;
    *)
      echo "verify_signatures.sh: unknown argument $arg" >&2
      exit 2
      ;;
  esac
done
for key in osslsigncode certificates windres company wine work; do
  if [[ -z "${!key}" ]]; then
    echo "verify_signatures.sh: $key= is missing" >&2
    exit 2
  fi
done
((${#programs[@]} > 0)) || {
  echo "verify_signatures.sh: no program= given" >&2
  exit 2
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

rm -rf "$work"
mkdir -p "$work"

# osslsigncode's verdict on a file; its report in $work/<name>.verify.
verify() {
  "$osslsigncode" verify -CAfile "$certificates" -in "$1" >"$2" 2>&1
}

# The signature is valid, SHA-256, and timestamped when the build had a
# timestamp server.
check_signature() {
  local file="$1" name report
  name="$(basename "$file")"
  report="$work/$name.verify"
  if ! verify "$file" "$report"; then
    fail "$name: osslsigncode verify failed (its report: $report)"
    return
  fi
  if ! grep -q '^Signature verification: ok' "$report"; then
    fail "$name: osslsigncode verify did not report \"Signature verification: ok\" ($report)"
  elif ! grep -Eq '^Message digest algorithm *: SHA256' "$report"; then
    fail "$name: the signature's digest is not SHA-256 ($report)"
  elif ((timestamped)) && grep -q 'Timestamp is not available' "$report"; then
    fail "$name: the signature has no timestamp, though a timestamp server was given ($report)"
  else
    ok "$name: a valid SHA-256 Authenticode signature by $(sed -n 's/^\t*Subject: //p' "$report" | head -n 1)"
  fi
}

# A copy with the byte at the offset changed must fail verification.
check_tampered() {
  local file="$1" offset="$2" where="$3" name copy byte
  name="$(basename "$file")"
  copy="$work/tampered-$name"
  cp "$file" "$copy"
  byte=$(od -An -t u1 -j "$offset" -N 1 "$copy" | tr -d ' ')
  printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$copy" bs=1 seek="$offset" conv=notrunc status=none
  if cmp -s "$file" "$copy"; then
    fail "$name: the altered copy does not differ"
  elif verify "$copy" "$work/tampered-$name.verify"; then
    fail "$name: a copy with byte $offset ($where) changed still verifies"
  else
    ok "$name: a copy with byte $offset ($where) changed fails verification"
  fi
}

u32_at() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }

# The PE checksum as Windows computes it (imagehlp's CheckSumMappedFile):
# the file's 16-bit words, the checksum field left out, summed with the
# carries folded back, plus the file's length.
pe_checksum() {
  local file="$1" size field
  size=$(stat -c %s "$file")
  field=$(($(u32_at "$file" 60) + 88))
  {
    cat "$file"
    if ((size % 2)); then printf '\0'; fi
  } | od -An -v -t u2 -w2 |
    awk -v skip=$((field / 2)) -v size="$size" '
      NR - 1 == skip || NR - 1 == skip + 1 { next }
      { sum += $1 }
      END {
        while (sum > 65535) sum = sum % 65536 + int(sum / 65536)
        print sum + size
      }'
}

check_checksum() {
  local file="$1" name stored computed
  name="$(basename "$file")"
  stored=$(u32_at "$file" $(($(u32_at "$file" 60) + 88)))
  computed=$(pe_checksum "$file")
  if [[ "$stored" != "$computed" ]]; then
    fail "$name: the PE checksum is $(printf '%08X' "$stored"), its bytes give $(printf '%08X' "$computed")"
  elif grep -qi 'invalid PE checksum' "$work/$name.verify"; then
    fail "$name: osslsigncode finds the PE checksum invalid ($work/$name.verify)"
  else
    ok "$name: the PE checksum $(printf '%08X' "$stored") is the one its bytes give"
  fi
}

# The version resource as the cross windres reads it from the program.
check_version_resource() {
  local file="$1" version="$2" name rc want_binary got key
  name="$(basename "$file")"
  rc="$work/$name.rc"
  if ! "$windres" -J coff -O rc -i "$file" -o "$rc" 2>"$rc.err"; then
    fail "$name: windres cannot read its resources ($rc.err)"
    return
  fi
  want_binary="${version//./, }"
  value() { sed -n "s/^ *VALUE \"$1\", \"\\(.*\\)\"\$/\\1/p" "$rc"; }
  local -a problems=()
  grep -q "^ *FILEVERSION $want_binary\$" "$rc" || problems+=("FILEVERSION is not $version")
  grep -q "^ *PRODUCTVERSION $want_binary\$" "$rc" || problems+=("PRODUCTVERSION is not $version")
  for key in FileVersion ProductVersion; do
    [[ "$(value "$key")" == "$version" ]] || problems+=("$key is \"$(value "$key")\", not $version")
  done
  [[ "$(value CompanyName)" == "$company" ]] ||
    problems+=("CompanyName is \"$(value CompanyName)\", not \"$company\"")
  [[ "$(value OriginalFilename)" == "$name" ]] ||
    problems+=("OriginalFilename is \"$(value OriginalFilename)\"")
  for key in FileDescription ProductName InternalName; do
    [[ -n "$(value "$key")" ]] || problems+=("$key is missing")
  done
  if ((${#problems[@]} > 0)); then
    for got in "${problems[@]}"; do
      fail "$name: version resource: $got ($rc)"
    done
  else
    ok "$name: version $version, \"$(value FileDescription)\", $(value ProductName), $company"
  fi
}

for entry in "${programs[@]}"; do
  file="${entry%@*}"
  version="${entry##*@}"
  if [[ ! -f "$file" ]]; then
    fail "$file is missing"
    continue
  fi
  check_signature "$file"
  # The middle of the file lies in a section, which the signature covers.
  check_tampered "$file" $(($(stat -c %s "$file") / 2)) "in a section"
  check_checksum "$file"
  check_version_resource "$file" "$version"
done

for file in "${packages[@]}"; do
  if [[ ! -f "$file" ]]; then
    fail "$file is missing"
    continue
  fi
  check_signature "$file"
  # An MSI's signature covers its streams, not the container's free space:
  # change a byte inside the embedded cabinet, the programs themselves.
  cabinet=$(grep -obUaF MSCF "$file" | head -n 1 | cut -d: -f1)
  if [[ -z "$cabinet" ]]; then
    fail "$(basename "$file"): no embedded cabinet found"
  else
    check_tampered "$file" $((cabinet + 4096)) "in the embedded cabinet"
  fi
done

# The signed console program still runs.
for entry in "${programs[@]}"; do
  file="${entry%@*}"
  [[ "$(basename "$file")" == tkstat.exe ]] || continue
  timeout 120 "$wine" "$file" --help >"$work/tkstat-help.txt" 2>&1
  rc=$?
  if ((rc == 0)) && grep -q 'tkstat' "$work/tkstat-help.txt"; then
    ok "the signed tkstat.exe --help exited with 0 under wine"
  else
    fail "the signed tkstat.exe --help exited with $rc under wine ($work/tkstat-help.txt)"
  fi
done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
exit 0
