// The sandbox launcher of the sandbox's own end-to-end tests, compiled into this
// program too so both start the service the same way.
#include "sandbox/integration/sandbox_process.cpp"
