#!/usr/bin/env bash
# Generates, once, a local certificate authority and a server certificate for
# localhost/127.0.0.1 that the sandbox serves and sandbox builds trust.
# Usage: gen-certs.sh DIR   (writes DIR/ca.pem, DIR/ca-key.pem, DIR/server.pem, DIR/server-key.pem)
set -euo pipefail
dir=${1:?usage: gen-certs.sh DIR}
mkdir -p "$dir"
cd "$dir"
if [ -s ca.pem ] && [ -s server.pem ] && [ -s server-key.pem ]; then
  exit 0
fi
umask 077
cat > ca.tmpl <<'T'
cn = "Verdalo Sandbox Local CA"
organization = "Verdalo sandbox"
serial = 1
expiration_days = 3650
ca
cert_signing_key
crl_signing_key
T
cat > server.tmpl <<'T'
cn = "localhost"
organization = "Verdalo sandbox"
serial = 2
expiration_days = 825
dns_name = "localhost"
ip_address = "127.0.0.1"
tls_www_server
signing_key
encryption_key
T
certtool --generate-privkey --key-type=ecdsa --curve=secp256r1 --outfile ca-key.pem 2>/dev/null
certtool --generate-self-signed --load-privkey ca-key.pem --template ca.tmpl --outfile ca.pem 2>/dev/null
certtool --generate-privkey --key-type=ecdsa --curve=secp256r1 --outfile server-key.pem 2>/dev/null
certtool --generate-certificate --load-privkey server-key.pem --load-ca-certificate ca.pem \
  --load-ca-privkey ca-key.pem --template server.tmpl --outfile server.pem 2>/dev/null
rm -f ca.tmpl server.tmpl
chmod 644 ca.pem server.pem
