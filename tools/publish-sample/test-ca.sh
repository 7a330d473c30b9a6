#!/bin/sh
# The certificates of a development server on loopback: a test CA and the server's certificate
# it signs, made with openssl req and x509 (ECDSA P-256 keys).
#
#   test-ca.sh FOLDER
#
# FOLDER/ca.key and FOLDER/ca.pem, the CA, are made once and kept while they are valid (the key
# readable by the caller alone), so that games given ca.pem as their only trusted root
# ("updateca") go on trusting the server across restarts; a CA within a day of its end is made
# afresh. FOLDER/server.key and FOLDER/server.pem, for IP:127.0.0.1 and DNS:localhost, are made
# at every call, valid for 30 days. Nothing of the machine's OpenSSL configuration is read, and
# the CA is trusted nowhere but where a game is given ca.pem.
set -eu
[ $# -eq 1 ] || { echo "usage: test-ca.sh FOLDER" >&2; exit 2; }
folder=$1
mkdir -p "$folder"
cnf="$folder/openssl.cnf"
cat >"$cnf" <<'CNF'
[req]
distinguished_name = name
prompt = no
[name]
CN = 127.0.0.1
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
CNF
log="$folder/openssl.log"
ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
run() {
    "$@" >"$log" 2>&1 || { echo "test-ca.sh: openssl failed:" >&2; cat "$log" >&2; exit 1; }
}

if [ ! -f "$folder/ca.key" ] || ! openssl x509 -in "$folder/ca.pem" -noout -checkend 86400 \
    >/dev/null 2>&1; then
    (umask 077 && run openssl req -x509 -config "$cnf" -extensions ca $ec \
        -keyout "$folder/ca.key" -out "$folder/ca.pem" -days 365 -subj "/CN=fenwix development CA")
    chmod 644 "$folder/ca.pem"
fi
serial=0x$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
(umask 077 && run openssl req -new -config "$cnf" $ec -keyout "$folder/server.key" \
    -out "$folder/server.csr")
run openssl x509 -req -in "$folder/server.csr" -CA "$folder/ca.pem" -CAkey "$folder/ca.key" \
    -set_serial "$serial" -days 30 -extfile "$cnf" -extensions server -out "$folder/server.pem"
rm -f "$folder/server.csr"
