#!/usr/bin/env bash
# Run as root inside a fresh Debian 12 root (installed_package.sh puts it there with the
# packages): installs both packages with apt-get as an operator would, starts the
# service's unit command as systemd would start an instance, then removes and purges
# the packages and checks what each leaves.
#
#   install_in_root.sh PORT     (from the folder holding the two .deb files)
set -euo pipefail
port="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o Dpkg::Use-Pty=0 "$@" >>apt.log 2>&1 ||
  { tail -n 40 apt.log >&2; fail "apt-get $*"; }; }

apt_get update
apt_get install ./pondrix_*.deb ./pondrix-content_*.deb

# What the service package holds, where Debian keeps such files.
for file in /lib/systemd/system/pondrix-content@.service /etc/pondrix-content/serve.env \
  /etc/pondrix-content/main.env /etc/nginx/sites-available/pondrix-content \
  /etc/logrotate.d/pondrix-content /usr/share/doc/pondrix-content/OPERATING.md \
  /usr/share/doc/pondrix-content/AUTHORING.md /usr/share/doc/pondrix-content/copyright \
  /usr/share/doc/pondrix-content/changelog.Debian.gz /usr/share/doc/pondrix/copyright \
  /usr/share/man/man8/pondrix-content-backup.8.gz; do
  [ -f "$file" ] || fail "not installed: $file"
done
command -v pondrix-content-backup >/dev/null || fail "pondrix-content-backup is not on the PATH"
conffiles=$(dpkg-query -W -f='${Conffiles}' pondrix-content)
for file in /etc/pondrix-content/serve.env /etc/pondrix-content/main.env \
  /etc/nginx/sites-available/pondrix-content /etc/logrotate.d/pondrix-content; do
  grep -q " $file " <<<"$conffiles" || fail "$file is not a conffile: $conffiles"
done
pondrix --version >/dev/null || fail "the installed pondrix does not start"

# The user and the catalogues' folder, made by postinst.
user=pondrix-content
[ "$(id -u "$user")" -lt 1000 ] || fail "$user is not a system user"
[ "$(stat -c %U "/var/lib/$user")" = "$user" ] || fail "/var/lib/$user is not the user's"

# A catalogue of its own, named as an operator names one, at a free port.
instance=school
sed "s/^PONDRIX_PORT=.*/PONDRIX_PORT=$port/" /etc/pondrix-content/main.env \
  >/etc/pondrix-content/$instance.env

# The unit's command as systemd runs it for pondrix-content@school: its Environment= and
# EnvironmentFile= lines in order (KEY=VALUE lines, no shell), its state folder made for
# the user, ${NAME} replaced whole and $NAME split into words, run as the unit's user.
unit=/lib/systemd/system/pondrix-content@.service
setting() { sed -n "s/^$1=//p" "$unit" | sed "s/%i/$instance/g"; }
declare -A env=()
while IFS= read -r line; do
  line="${line//%i/$instance}"
  case "$line" in
    Environment=*) assignment="${line#Environment=}"; env["${assignment%%=*}"]="${assignment#*=}" ;;
    EnvironmentFile=*)
      file="${line#EnvironmentFile=}"
      [ -f "$file" ] || fail "the unit's $file is missing"
      while IFS= read -r assignment; do
        env["${assignment%%=*}"]="${assignment#*=}"
      done < <(grep -E '^[A-Z_][A-Z0-9_]*=' "$file")
      ;;
  esac
done <"$unit"
for state in $(setting StateDirectory); do
  install -d -o "$user" -g "$user" -m "$(setting StateDirectoryMode)" "/var/lib/$state"
done
command=()
for word in $(setting ExecStart); do
  if [[ "$word" =~ ^\$([A-Z_][A-Z0-9_]*)$ ]]; then
    # shellcheck disable=SC2206  # split into words, as systemd splits $NAME
    command+=(${env[${BASH_REMATCH[1]}]:-})
  else
    while [[ "$word" =~ \$\{([A-Z_][A-Z0-9_]*)\} ]]; do
      word="${word/"${BASH_REMATCH[0]}"/${env[${BASH_REMATCH[1]}]:-}}"
    done
    command+=("$word")
  fi
done
echo "starting: ${command[*]}" >&2
setpriv --reuid="$(setting User)" --regid="$(setting Group)" --init-groups \
  "${command[@]}" >serve.out 2>serve.err &
serve=$!

healthz() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'GET /healthz HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  head -n 1 <&3
  exec 3<&-
}
answer=""
for _ in $(seq 100); do
  kill -0 "$serve" 2>/dev/null || { cat serve.err >&2; fail "the unit's command ended"; }
  answer="$(healthz 2>/dev/null)" && break
  sleep 0.1
done
[[ "$answer" == "HTTP/1."?" 200"* ]] || { cat serve.err >&2; fail "/healthz answered: $answer"; }
store="/var/lib/$user/$instance/content.sqlite"
[ "$(stat -c %U "$store")" = "$user" ] || fail "$store was not made by the service's user"
kill -TERM "$serve"
wait "$serve" || { cat serve.err >&2; fail "the service did not stop cleanly on SIGTERM"; }

# A removal keeps the catalogues and the settings; a purge takes both away.
apt_get remove pondrix pondrix-content
[ ! -e /usr/bin/pondrix-content ] || fail "pondrix-content is still installed after removal"
[ -f "$store" ] || fail "the removal took the catalogue's store"
[ -f /etc/pondrix-content/main.env ] || fail "the removal took the settings"
# pondrix has no conffiles, so its removal left nothing for a purge.
[ "$(dpkg-query -W -f='${db:Status-Status}' pondrix 2>/dev/null)" != installed ] ||
  fail "pondrix is still installed after removal"
apt_get purge pondrix-content
for gone in "/var/lib/$user" /etc/pondrix-content /etc/nginx/sites-available/pondrix-content; do
  [ ! -e "$gone" ] || fail "the purge left $gone"
done
echo "installed, served, removed and purged in a fresh root"
