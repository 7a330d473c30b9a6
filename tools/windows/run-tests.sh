#!/bin/sh
# Runs the Windows test programs of one build under wine64, in a Wine prefix of their own made
# afresh in the build folder and removed at the end. A persistent wineserver serves the prefix
# while the programs run, so that each start costs a fraction of a second instead of a new
# server's start-up.
#
# The programs' tests talk to a real nginx, a Linux program that they cannot start and stop
# themselves under Wine (tests/support/NginxServer.h tells why): one nginx serves the whole run,
# on a set of slots, each a free loopback port with a document root and an access log of its own,
# in the folder FENWIX_TEST_NGINX names to the programs. nginx and the wineserver are stopped on
# every way out, failure included.
#
# The programs' windows appear on a private Xvfb of 1024 x 768 at 96 dots per inch, through Wine's
# X11 driver, where the window tests find them and drive them with the system's input; Xvfb is
# stopped on every way out too. The prefix is made without any display, so that no installer
# dialog of Wine's can come up and hold the run.
#
# A test given as a shell script runs with the build folder and the source tree as its arguments,
# in the same prefix (the packaging tests: the DLL's exports, a game built against the installed
# library).
#
# Usage: run-tests.sh <build folder> <test program or script>...
set -eu

[ $# -ge 2 ] || { echo "usage: $0 <build folder> <test program>..." >&2; exit 2; }
build=$(realpath "$1")
shift
source=$(cd "$(dirname "$0")/../.." && pwd)

WINEPREFIX="$build/wine-prefix"
WINEDEBUG=-all
# No window system while the prefix is made.
WINEDLLOVERRIDES="winex11.drv=;winewayland.drv="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY

# Debian's wine64 package keeps its programs out of PATH; the wine package would add wrappers.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
wine_fonts=/usr/share/wine/fonts

nginx=/usr/sbin/nginx
nginx_dir="$build/nginx"
nginx_pid=""
# More than any program holds at once.
nginx_slots=8

stop_nginx() {
    [ -n "$nginx_pid" ] || return 0
    kill -TERM "$nginx_pid" 2>/dev/null || true
    waited=0
    while kill -0 "$nginx_pid" 2>/dev/null && [ "$waited" -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -KILL "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
}

xvfb=/usr/bin/Xvfb
xvfb_dir="$build/xvfb"
xvfb_pid=""

stop_xvfb() {
    [ -n "$xvfb_pid" ] || return 0
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

stop() {
    stop_nginx
    "$wineserver" -k 2>/dev/null && "$wineserver" -w 2>/dev/null || true
    stop_xvfb
    rm -rf "$WINEPREFIX" "$nginx_dir" "$xvfb_dir" "$build/wine-setup.log"
}
trap stop EXIT
trap 'exit 130' INT TERM

# The loopback ports something listens on now, in decimal.
listening() {
    for table in /proc/net/tcp /proc/net/tcp6; do
        if [ -r "$table" ]; then
            tail -n +2 "$table"
        fi
    done | while read -r _ local _ state _; do
        if [ "$state" = 0A ]; then
            printf '%d\n' "0x${local##*:}"
        fi
    done
}

# count free ports below the range the system hands out to connections (32768 and up), so that
# no client connection takes one between choosing and binding.
free_ports() {
    taken=$(listening)
    chosen=""
    while [ "$(echo "$chosen" | wc -w)" -lt "$1" ]; do
        port=$(($(od -An -N2 -tu2 /dev/urandom) % 12000 + 20000))
        if ! printf '%s\n' $taken $chosen | grep -qx "$port"; then
            chosen="$chosen $port"
        fi
    done
    echo "$chosen"
}

# The certificates of the TLS slots (tests/support/TlsSite.h), made with OpenSSL from a CA of the
# run's own, in FOLDER/<kind>/ beside that CA's certificate (ca.pem): a good one for localhost and
# 127.0.0.1, one for another name, one that expired yesterday, a self-signed one and one of a
# second CA that nothing trusts.
tls_kinds="good wrong-host expired self-signed other-ca"
tls_slots=2
make_tls_certificates() {
    folder=$1
    mkdir -p "$folder"
    cat >"$folder/openssl.cnf" <<'END'
[req]
distinguished_name = name
prompt = no
[name]
CN = localhost
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[self]
basicConstraints = critical,CA:FALSE
subjectAltName = DNS:localhost,IP:127.0.0.1
END
    key="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
    for ca in ca other; do
        openssl req -x509 -config "$folder/openssl.cnf" -extensions ca $key \
            -keyout "$folder/$ca.key" -out "$folder/$ca.pem" -days 2 -subj "/CN=fenwix $ca" \
            2>>"$folder/openssl.log"
    done
    for kind in $tls_kinds; do
        dir="$folder/$kind"
        mkdir -p "$dir"
        cp "$folder/ca.pem" "$dir/ca.pem"
        names="DNS:localhost,IP:127.0.0.1" ca=ca days=1
        case $kind in
            wrong-host) names="DNS:other.example" ;;
            expired) days=-1 ;;
            other-ca) ca=other ;;
        esac
        if [ "$kind" = self-signed ]; then
            openssl req -x509 -config "$folder/openssl.cnf" -extensions self $key \
                -keyout "$dir/server.key" -out "$dir/server.pem" -days 1 -subj /CN=localhost \
                2>>"$folder/openssl.log"
            continue
        fi
        printf 'basicConstraints = critical,CA:FALSE\nsubjectAltName = %s\nextendedKeyUsage = serverAuth\n' \
            "$names" >"$dir/server.ext"
        openssl req -new -config "$folder/openssl.cnf" $key -keyout "$dir/server.key" \
            -out "$dir/server.csr" 2>>"$folder/openssl.log"
        openssl x509 -req -in "$dir/server.csr" -CA "$folder/$ca.pem" -CAkey "$folder/$ca.key" \
            -set_serial 2 -days "$days" -extfile "$dir/server.ext" -out "$dir/server.pem" \
            2>>"$folder/openssl.log"
    done
}

write_nginx_configuration() {
    user=""
    # nginx run by root looks up the account named by "user" (by default one that may not exist
    # here); naming the current one keeps everything with the test's owner.
    [ "$(id -u)" -ne 0 ] || user="user $(id -un) $(id -gn);"
    {
        echo "daemon off;"
        echo "master_process off;"
        echo "worker_processes 1;"
        echo "$user"
        echo "pid \"$nginx_dir/nginx.pid\";"
        echo "lock_file \"$nginx_dir/nginx.lock\";"
        echo "error_log \"$nginx_dir/error.log\" notice;"
        echo "events { worker_connections 256; }"
        echo "http {"
        echo "    log_format requests '\$request';"
        for kind in client_body proxy fastcgi uwsgi scgi; do
            echo "    ${kind}_temp_path \"$nginx_dir/temp/$kind\";"
        done
        echo "    types { text/html html; image/gif gif; application/zip zip; }"
        echo "    default_type text/plain;"
        slot=0
        for port in $1; do
            if [ "$slot" -lt "$nginx_slots" ]; then
                dir="$nginx_dir/slots/$slot"
                listen="127.0.0.1:$port"
            else
                # The TLS slots: tls_slots of each certificate's kind, in the order of
                # tls_kinds, named <kind>-<n>.
                tls=$((slot - nginx_slots))
                set -- $tls_kinds
                shift $((tls / tls_slots))
                kind=$1
                dir="$nginx_dir/tls-slots/$kind-$((tls % tls_slots))"
                listen="127.0.0.1:$port ssl"
            fi
            mkdir -p "$dir/root"
            echo "$port" >"$dir/port"
            echo "    server {"
            echo "        listen $listen;"
            echo "        server_name localhost;"
            echo "        root \"$dir/root\";"
            echo "        access_log \"$dir/access.log\" requests;"
            if [ "$slot" -ge "$nginx_slots" ]; then
                echo "        ssl_certificate \"$nginx_dir/tls/$kind/server.pem\";"
                echo "        ssl_certificate_key \"$nginx_dir/tls/$kind/server.key\";"
                echo "        location = /report { return 200 \"taken\"; }"
            fi
            echo "    }"
            slot=$((slot + 1))
        done
        echo "}"
    } >"$nginx_dir/nginx.conf"
}

# Starts nginx in the foreground of a child of this shell and returns once it has bound every
# port (it writes its pid file only then); a port taken meanwhile makes it try other ones.
start_nginx() {
    [ -x "$nginx" ] || { echo "$nginx is missing (Debian package nginx-light)" >&2; exit 1; }
    for attempt in 1 2 3 4 5; do
        rm -rf "$nginx_dir"
        mkdir -p "$nginx_dir/temp"
        make_tls_certificates "$nginx_dir/tls"
        write_nginx_configuration "$(free_ports $((nginx_slots + tls_slots * 5)))"
        "$nginx" -p "$nginx_dir/" -c "$nginx_dir/nginx.conf" -e "$nginx_dir/error.log" \
            </dev/null >"$nginx_dir/output.log" 2>&1 &
        nginx_pid=$!
        waited=0
        while [ "$waited" -lt 200 ]; do
            if ! kill -0 "$nginx_pid" 2>/dev/null; then
                wait "$nginx_pid" 2>/dev/null || true
                nginx_pid=""
                break
            fi
            if [ "$(cat "$nginx_dir/nginx.pid" 2>/dev/null)" = "$nginx_pid" ]; then
                return
            fi
            sleep 0.1
            waited=$((waited + 1))
        done
        if [ -n "$nginx_pid" ] || ! grep -q "Address already in use" "$nginx_dir/error.log"; then
            echo "nginx did not start:" >&2
            cat "$nginx_dir/error.log" "$nginx_dir/output.log" >&2
            exit 1
        fi
        echo "nginx found a port taken (attempt $attempt), choosing others"
    done
    echo "nginx found no free ports" >&2
    exit 1
}

# Starts Xvfb on the first free display number (Xvfb chooses it and writes it once it accepts
# connections) and sets DISPLAY to it.
start_xvfb() {
    [ -x "$xvfb" ] || { echo "$xvfb is missing (Debian package xvfb)" >&2; exit 1; }
    rm -rf "$xvfb_dir"
    mkdir -p "$xvfb_dir"
    "$xvfb" -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset \
        3>"$xvfb_dir/display" </dev/null >"$xvfb_dir/output.log" 2>&1 &
    xvfb_pid=$!
    waited=0
    while [ "$waited" -lt 200 ]; do
        number=$(cat "$xvfb_dir/display" 2>/dev/null || true)
        if [ -n "$number" ]; then
            DISPLAY=":$number"
            return
        fi
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            break
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "Xvfb did not start:" >&2
    cat "$xvfb_dir/output.log" >&2
    exit 1
}

# Runs a step of the set-up with its output kept aside; a step that fails ends the run with its
# words, the command and its status.
step() {
    status=0
    "$@" >"$build/wine-setup.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "setting up Wine failed with status $status: $*" >&2
        cat "$build/wine-setup.log" >&2
        exit 1
    fi
}

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
started=$(date +%s)
start_nginx
start_xvfb
# Wine's drive Z: is the root of the Linux file system.
FENWIX_TEST_NGINX="Z:$(printf '%s' "$nginx_dir" | tr / '\\')"
export FENWIX_TEST_NGINX
step "$wineserver" -p
step "$wine" wineboot --init
# From now on the X11 driver on the run's Xvfb, and a crash ends its program without a dialog
# that would wait for someone. The desktop reads the driver only when it starts, so the server
# starts again.
step "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f
step "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
# Wine draws its windows' frames and activates them itself, as Windows does, instead of handing
# them to a window manager: none runs on Xvfb, and Wine would wait 2 s for one every time a window
# is hidden.
step "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
# A caption taller than the classic 19 pixels (23, as recent Windows draws it), so that the window
# tests hold the toolkit to the system's metrics rather than to the classic ones.
step "$wine" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v CaptionHeight /d -330 /f
# Wine's own fonts (Debian package fonts-wine): Marlett draws the caption's buttons, Tahoma the
# system's text (captions, message boxes, dialogs). Debian's Wine looks for them in
# /usr/share/fonts, beside its data folder, while the package puts them in /usr/share/wine/fonts;
# the prefix's own fonts folder, which Wine reads first, links them.
if [ ! -r "$wine_fonts/marlett.ttf" ]; then
    echo "$wine_fonts has no Marlett (Debian package fonts-wine)" >&2
    exit 1
fi
ln -s "$wine_fonts"/* "$WINEPREFIX/drive_c/windows/Fonts/"
"$wineserver" -k && "$wineserver" -w
WINEDLLOVERRIDES="winewayland.drv="
export DISPLAY WINEDLLOVERRIDES
step "$wineserver" -p
echo "Wine prefix, nginx and Xvfb ready in $(($(date +%s) - started)) s"

# Programs whose tests each open windows of classes that a process makes only once (the front
# dialog's, a frame's of a fixed number): every test runs in a process of its own, as ctest runs
# them on Linux.
one_test_a_process="ui_tests.exe update_tests.exe"

# The program's tests as filters, one a line: Suite.Test, disabled ones left out.
list_tests() {
    "$wine" "$1" --gtest_list_tests | tr -d '\r' | while IFS= read -r line; do
        case "$line" in
        "  "*)
            name=${line#  }
            name=${name%% *}
            case "$suite$name" in *DISABLED_*) ;; *) echo "$suite$name" ;; esac
            ;;
        *) suite=${line%% *} ;;
        esac
    done
}

# Runs every test of the program in a process of its own; fails when one does.
#
# Wine's server sends SIGKILL to a process still there half a second after it saw the process's
# last thread end (server/process.c: process_killed starts the timer, process_sigkill probes with
# signal 0 at 1/64 s, doubling, and kills once the delay reaches 1/2 s). A program that returns
# from main ends its last thread, for the server, when it closes its server socket just before
# exit() (dlls/ntdll/unix/server.c, process_exit_wrapper); an strace of a test process shows
# "close(4)" and then "exit_group(0)" 0.2 ms later, with no other call between. So a test process
# ends with status 137 only when the machine holds it off the processor for half a second in that
# gap, after its test ran to its end; nothing of the test program or the library runs there. Held
# there on purpose (strace -e inject=exit_group:delay_enter=1000000), a test process ends just so:
# the server's "kill(11977, SIGKILL)" 0.49 s after its "close(4)", status 137, its report passed.
# The straces of the wineserver in runs of these programs beside six busy loops show 59 such kills
# ("kill(18104, SIGKILL) = 0") and none for a test process: those that ps named went to processes
# that had exited already, zombies of Wine's own double-forked programs (explorer.exe /desktop,
# wineboot.exe, svchost.exe) not yet reaped by the machine's init, and to the prefix's services at
# "wineserver -k". The test's own report, written before its threads end, says whether it passed;
# those ends are counted at the end of the run, and a process killed without a passing report fails
# like any other.
killed_after_end=""
run_one_test_a_process() {
    tests=$(list_tests "$1")
    [ -n "$tests" ] || return 1
    report="$WINEPREFIX/drive_c/one-test.xml"
    status=0
    for test in $tests; do
        rm -f "$report"
        code=0
        "$wine" "$1" --gtest_brief=1 --gtest_filter="$test" --gtest_output='xml:C:\one-test.xml' ||
            code=$?
        if [ "$code" -eq 137 ] &&
            grep -qs '<testsuites tests="1" failures="0" disabled="0" errors="0"' "$report"; then
            echo "$test: passed; Wine's server ended its process after its last thread (status 137)"
            killed_after_end="$killed_after_end $test"
            code=0
        fi
        [ "$code" -eq 0 ] || status=1
    done
    rm -f "$report"
    return $status
}

failed=""
for program in "$@"; do
    name=$(basename "$program")
    echo "== $name"
    started=$(date +%s)
    case " $one_test_a_process " in
    *" $name "*) run_one_test_a_process "$(realpath "$program")" || failed="$failed $name" ;;
    *)
        case "$program" in
        *.sh) sh "$program" "$build" "$source" || failed="$failed $name" ;;
        *) "$wine" "$(realpath "$program")" --gtest_brief=1 || failed="$failed $name" ;;
        esac
        ;;
    esac
    echo "   $(($(date +%s) - started)) s"
done
echo "test processes that passed and that Wine's server then ended with SIGKILL:" \
    "$(echo $killed_after_end | wc -w)$killed_after_end"
if [ -n "$failed" ]; then
    echo "failed under Wine:$failed" >&2
    exit 1
fi
