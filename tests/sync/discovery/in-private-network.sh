#!/bin/sh
# Runs a command in a private network with its own message bus and service-discovery daemon, so that peers it
# starts find each other on the loopback interface and nothing else. Run it inside `unshare -rnm` (a new user, network
# and mount namespace); it stops both daemons by their process ids when the command ends, and answers its status.
# When the system cannot give it that network (no daemon installed, mounts refused), it answers 77 and says why.
#   unshare -rnm tests/sync/discovery/in-private-network.sh <command> [arguments...]
set -eu

cannot() {
  echo "no private network for discovery: $*" >&2
  exit 77
}
for program in ip dbus-daemon avahi-daemon; do
  command -v "$program" >/dev/null 2>&1 || [ -x "/usr/sbin/$program" ] || cannot "$program is not installed"
done
PATH="$PATH:/usr/sbin:/sbin"

ip link set lo up || cannot "the loopback interface stays down"
ip link set lo multicast on || cannot "no multicast on loopback"
ip route add 224.0.0.0/4 dev lo || cannot "no multicast route"

work=$(mktemp -d)
# A private /run for the daemons' sockets and pid files.
mount -t tmpfs tmpfs /run || cannot "no private /run"
mkdir -p /run/dbus /run/avahi-daemon
# The daemons want their own users; in the namespace only uid 0 exists, so they are made uid 0 here.
cp /etc/passwd "$work/passwd"
cp /etc/group "$work/group"
sed -i -E 's/^(avahi|messagebus):x:[0-9]+:[0-9]+:/\1:x:0:0:/' "$work/passwd"
sed -i -E 's/^(avahi|messagebus|netdev):x:[0-9]+:/\1:x:0:/' "$work/group"
grep -q '^avahi:' "$work/passwd" || echo 'avahi:x:0:0::/run/avahi-daemon:/usr/sbin/nologin' >> "$work/passwd"
grep -q '^avahi:' "$work/group" || echo 'avahi:x:0:' >> "$work/group"
grep -q '^messagebus:' "$work/passwd" || echo 'messagebus:x:0:0::/nonexistent:/usr/sbin/nologin' >> "$work/passwd"
grep -q '^messagebus:' "$work/group" || echo 'messagebus:x:0:' >> "$work/group"
mount --bind "$work/passwd" /etc/passwd || cannot "cannot bind the daemons' users"
mount --bind "$work/group" /etc/group || cannot "cannot bind the daemons' groups"

cat > "$work/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
cat > "$work/avahi.conf" <<'CONF'
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=0
[publish]
publish-hinfo=no
publish-workstation=no
publish-addresses=yes
CONF

DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket
export DBUS_SYSTEM_BUS_ADDRESS
dbus-daemon --config-file="$work/bus.conf" --fork --print-pid=3 3>"$work/dbus.pid" || cannot "the message bus does not start"
dbus=$(cat "$work/dbus.pid")
avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$work/avahi.conf" >"$work/avahi.log" 2>&1 &
avahi=$!

stop_daemons() {
  kill "$avahi" 2>/dev/null || true
  kill "$dbus" 2>/dev/null || true
}
trap stop_daemons EXIT

# The daemon is ready once it announced its host name.
for _ in $(seq 1 100); do
  grep -q "Server startup complete" "$work/avahi.log" && break
  kill -0 "$avahi" 2>/dev/null || { cat "$work/avahi.log" >&2; kill "$dbus"; cannot "the discovery daemon stopped"; }
  sleep 0.1
done
grep -q "Server startup complete" "$work/avahi.log" || { cat "$work/avahi.log" >&2; exit 70; }

status=0
"$@" || status=$?
exit $status
