#!/usr/bin/env bash
# Tries the online update against a web server on this machine.
#
# Serves a sample update list and its files on 127.0.0.1, makes a private
# Pellory home whose database is a copy of yours (or a fresh delivered one)
# pointed at that server, and starts the programs on it. Your own database
# is never written.
#
#   scripts/update-demo.sh            start Ledvorn: sign in and choose
#                                     "系统在线升级"; it closes and opens Brisolt
#   scripts/update-demo.sh --brisolt  start Brisolt directly
#   scripts/update-demo.sh --serve    only serve (and keep the prepared home)
#
# SOURCE_DB=/path/to/Money.DLL copies that database instead of your own.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:---ledvorn}"
case "$mode" in --ledvorn|--brisolt|--serve) ;; *) echo "usage: $0 [--ledvorn|--brisolt|--serve]" >&2; exit 2 ;; esac

. scripts/deps.sh
# The sample list is served by Python's own web server.
PELLORY_PACKAGES+=(python3)
pellory_install_deps
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target Ledvorn Brisolt pellory-makedb

key='Fkmvu#301.wev!%#$*^&'
sql() { printf "PRAGMA key = '%s';\n%s\n" "$key" "$2" | sqlcipher -batch "$1"; }

demo="$(mktemp -d "${TMPDIR:-/tmp}/pellory-update-demo.XXXXXX")"
export PELLORY_HOME="$demo/home"
db="$PELLORY_HOME/system/Money.DLL"
mkdir -p "$PELLORY_HOME/system"
own="${SOURCE_DB:-${XDG_DATA_HOME:-$HOME/.local/share}/pellory/system/Money.DLL}"
if [ -f "$own" ]; then
  cp "$own" "$db"
  echo "Copied $own"
else
  ./build/bin/pellory-makedb "$db" >/dev/null
  echo "Made a fresh delivered database"
fi

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
base="http://127.0.0.1:$port"
installed="$(sql "$db" 'select VersionNo from Para;' | tail -n 1)"
# The offered version: the installed one with its last number one higher.
if [[ "$installed" =~ ^([0-9]+\.)*[0-9]+$ ]]; then
  last="${installed##*.}"
  if [ "$last" = "$installed" ]; then offered="$((10#$last + 1))"; else offered="${installed%.*}.$((10#$last + 1))"; fi
else
  offered="1.0.1"
fi

www="$demo/www"
mkdir -p "$www/update/files"
printf 'Pellory %s: what is new.\nInstalled by the online update from %s.\n' "$offered" "$base" \
  > "$www/update/files/whatsnew.txt"
printf '[update]\nlast=%s\n' "$offered" > "$www/update/files/pellory-update.ini"
cat > "$www/update/uplist.ini" <<LIST
[SystemVersion]
Current=$offered
UpdateDate=$(date +%Y-%m-%d)

[ListCount]
Total=3

[No1]
IsSQLScript=N
SourcePath=$base/update/files/whatsnew.txt
FileName=whatsnew.txt
DestPath=whatsnew.txt
DestType=
Register=N

[No2]
IsSQLScript=Y
SQL=insert into pinfo (pcode, pname) values ('UPDATED', 'to $offered')

[No3]
SourcePath=$base/update/files/pellory-update.ini
FileName=pellory-update.ini
DestPath=pellory-update.ini
DestType=WIN_PATH
LIST

sql "$db" "update pinfo set pname='$base/update/' where pcode='WEBINI';
insert into pinfo (pcode, pname) select 'WEBINI', '$base/update/' where not exists (select 1 from pinfo where pcode='WEBINI');" >/dev/null

python3 -m http.server "$port" --bind 127.0.0.1 --directory "$www" >"$demo/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
sleep 0.5

echo
echo "Server:          $base/update/uplist.ini (log: $demo/server.log)"
echo "Pellory home:    $PELLORY_HOME"
echo "Installed:       $installed   offered: $offered"
echo

case "$mode" in
  --brisolt)
    ./build/bin/Brisolt || true
    ;;
  --ledvorn)
    ./build/bin/Ledvorn || true
    echo "Brisolt runs on its own once Ledvorn has handed over to it."
    read -r -p "Press Enter when Brisolt has closed to stop the server... " _
    ;;
  --serve)
    echo "Start the programs with PELLORY_HOME=$PELLORY_HOME"
    read -r -p "Press Enter to stop the server... " _
    ;;
esac

now="$(sql "$db" 'select VersionNo from Para;' | tail -n 1)"
echo
echo "Version recorded now: $now (was $installed, offered $offered)"
[ -f "$PELLORY_HOME/system/whatsnew.txt" ] && echo "Installed file: $PELLORY_HOME/system/whatsnew.txt"
echo "Home kept for a look: $demo"
