/* The mail unit's one function, as the mock test program links it in place of Mail.c: each call
 * is recorded by CppUTest's mock, which fails the running test on a call it was not told to
 * expect, or with other texts than expected. */
#include "CppUTestExt/MockSupport_c.h"
#include "Mail.h"

void send_mail(const char *address, const char *message)
{
    mock_c()
        ->actualCall("send_mail")
        ->withStringParameters("address", address)
        ->withStringParameters("message", message);
}
