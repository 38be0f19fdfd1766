/*
 * Table-driven checks of updateAddress: which addresses may be fetched, and how a redirect
 * Location resolves against the address that answered. Each failing case prints its input.
 */
#include "editor/update/UpdateAddress.h"

#include <gtest/gtest.h>

TEST (UpdateAddress, HttpsAnywherePlainHttpOnlyOnLoopback)
{
    struct Case
    {
        const char* address;
        bool fetchable;
    };
    for (const auto& c : std::initializer_list<Case> {
             { "https://updates.example.com/keldra/latest.json", true },
             { "HTTPS://Updates.Example.com:8443/x.pkg", true },
             { "http://127.0.0.1:9/keldra/latest.json", true },
             { "http://127.3.2.1/x", true },
             { "http://[::1]:8080/x", true },
             { "http://example.com/x.pkg", false },
             { "http://localhost/x", false },
             { "http://127.0.0.1.example.com/x", false },
             { "http://127.1/x", false },
             { "http://127.0.0.1:9@example.com/x", false },
             { "https://user:pw@example.com/x", false },
             { "http://127.0.0.1%2eexample.com/x", false },
             { "http://127.0.0.1:99999/x", false },
             { "https:///x", false },
             { "https://", false },
             { "https:/\\example.com/x", false },
             { "https://exa mple.com/x", false },
             { "https://example.com/x\r\nHost: y", false },
             { "file:///etc/passwd", false },
             { "ftp://example.com/x", false },
             { "javascript:alert(1)", false },
             { "", false } })
        EXPECT_EQ (kd::updateAddress::isFetchable (c.address), c.fetchable) << c.address;
}

TEST (UpdateAddress, RedirectTargetsResolveAgainstTheAnsweringAddress)
{
    struct Case
    {
        const char* from;
        const char* location;
        const char* expected;
    };
    // resolve does not judge the scheme, since http and file targets come back unchanged. A
    // leading "//" takes the scheme of from, and "/y.pkg" keeps scheme, host and port. "y.pkg"
    // replaces the last path segment, ignoring a slash in the query, and a blank location gives an
    // empty string.
    for (const auto& c : std::initializer_list<Case> {
             { "https://a.example/dl/x.pkg", "https://b.example/y.pkg", "https://b.example/y.pkg" },
             { "https://a.example/dl/x.pkg", "http://b.example/y.pkg", "http://b.example/y.pkg" },
             { "https://a.example/dl/x.pkg", "file:///etc/passwd", "file:///etc/passwd" },
             { "https://a.example/dl/x.pkg", "//b.example/y.pkg", "https://b.example/y.pkg" },
             { "https://a.example:444/dl/x.pkg?v=1", "/y.pkg", "https://a.example:444/y.pkg" },
             { "https://a.example/dl/x.pkg?v=/1", "y.pkg", "https://a.example/dl/y.pkg" },
             { "https://a.example", "y.pkg", "https://a.example/y.pkg" },
             { "https://a.example/x", "  ", "" } })
        EXPECT_EQ (kd::updateAddress::resolve (c.from, c.location), juce::String (c.expected))
            << c.from << " + " << c.location;
}
