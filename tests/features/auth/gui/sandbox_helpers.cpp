// The sandbox runner and plain HTTPS client of the sandbox tests, built into
// this program as well (they live beside those tests).
#include "sandbox/integration/plain_https_client.cpp"
#include "sandbox/integration/sandbox_process.cpp"
