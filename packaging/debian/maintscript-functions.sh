# The administrator's file: created from the answers at installation, changed by
# dpkg-reconfigure, otherwise left alone; it was the package's conffile up to 1.7.
qm_file=/etc/xdg/quotamelder/quotamelder.ini
qm_keys="ClientIP Port"
# The header of [Programm] as the program reads it, for sed without regard to case.
qm_header='^\s*\[\s*programm\s*\]\s*$'

# The question that asks for KEY.
qm_question() {
  echo "quotamelder/$(echo "$1" | tr '[:upper:]' '[:lower:]')"
}

# The value of KEY in [Programm], as the program reads it: names without regard to case,
# blanks around names and values dropped, a pair of quotes dropped, the first line counting.
# Fails when the file or the key is not there.
qm_get() {
  [ -f "$qm_file" ] || return 1
  qm_value=$(sed -n "/$qm_header/I,/^\s*\[/{
    s/^\s*$1\s*=\s*\(.*\S\)\{0,1\}\s*\$/=\1/Ip
  }" "$qm_file" | head -n 1)
  [ -n "$qm_value" ] || return 1
  qm_value=${qm_value#=}
  case $qm_value in
    \"?*\" | \'?*\') qm_value=${qm_value#?} && qm_value=${qm_value%?} ;;
  esac
  printf '%s\n' "$qm_value"
}

# Whether VALUE can stand for KEY; an empty one leaves the key out of the file.
qm_valid() {
  case $2 in
    "") return 0 ;;
    *[!0-9.]*) return 1 ;;
  esac
  if [ "$1" = Port ]; then
    case $2 in *.*) return 1 ;; esac
    [ "${#2}" -le 5 ] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ]
    return
  fi
  qm_saved_ifs=$IFS
  IFS=.
  # shellcheck disable=SC2086 # split at the dots
  set -- $2
  IFS=$qm_saved_ifs
  [ $# -eq 4 ] || return 1
  for qm_part; do
    [ -n "$qm_part" ] && [ "${#qm_part}" -le 3 ] && [ "$qm_part" -le 255 ] || return 1
  done
}

# Sets KEY to VALUE in the first line that gives it in [Programm], or removes that line for
# an empty VALUE; a key not yet there goes below the section's last key, or into a section
# of its own at the end. Every other line stays as it is.
qm_set() {
  qm_line=$(sed -n "/$qm_header/I,/^\s*\[/{
    /^\s*$1\s*=/I=
  }" "$qm_file" | head -n 1)
  if [ -n "$qm_line" ]; then
    if [ -n "$2" ]; then sed --follow-symlinks -i "${qm_line}c\\
$1=$2" "$qm_file"; else sed --follow-symlinks -i "${qm_line}d" "$qm_file"; fi
    return
  fi
  [ -n "$2" ] || return 0
  qm_line=$(sed -n "/$qm_header/I,/^\s*\[/{
    /$qm_header/I{=;b}
    /^\s*\[/b
    /^\s*;/b
    /=/=
  }" "$qm_file" | tail -n 1)
  if [ -n "$qm_line" ]; then
    sed --follow-symlinks -i "${qm_line}a\\
$1=$2" "$qm_file"
  else
    printf '[Programm]\n%s=%s\n' "$1" "$2" >>"$qm_file"
  fi
}

# Whether the file is still the conffile of 1.7 as that package shipped it: it then gives
# way to one from the answers. An edited one is the administrator's and stays.
qm_old_conffile_unedited() {
  [ -f "$qm_file" ] || return 1
  qm_shipped=$(dpkg-query -W -f='${Conffiles}\n' quotamelder 2>/dev/null |
    while read -r qm_path qm_sum _; do [ "$qm_path" != "$qm_file" ] || echo "$qm_sum"; done)
  [ -n "$qm_shipped" ] && [ "$(md5sum <"$qm_file" | cut -d ' ' -f 1)" = "$qm_shipped" ]
}
