#!/usr/bin/env bash
# Points the Wine prefix's Chinese fonts at an installed CJK font, so that the
# window shows readable Chinese: the boxes' 微软雅黑 and 宋体, and the
# fallback of the dialog font Tahoma (the button, tooltips).
#   WINEPREFIX=... scripts/wine-fonts.sh [FONT FAMILY] [FONT FILE]
set -euo pipefail
family=${1:-WenQuanYi Micro Hei}
file=${2:-wqy-microhei.ttc}

# A .reg file in UTF-16, the only form in which regedit takes names outside
# the prefix's ANSI code page.
utf16() { iconv -f UTF-8 -t UTF-16LE; }
multi_sz() {  # the bytes of a REG_MULTI_SZ holding one string, as hex(7)
  printf '%s\0\0' "$1" | utf16 | od -An -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//'
}
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{
  printf '\xff\xfe'
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    "\"微软雅黑\"=\"$family\"" "\"宋体\"=\"$family\"" \
    "\"Microsoft YaHei\"=\"$family\"" "\"SimSun\"=\"$family\"" '' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]' \
    "\"Tahoma\"=hex(7):$(multi_sz "$file,$family")" '' | utf16
} >"$reg"
wine regedit /S "$(winepath -w "$reg")"
