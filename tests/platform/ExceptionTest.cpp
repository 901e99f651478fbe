/*
 * Checks two behaviours of platform::Exception. First, an EAbort caught through the base class can
 * have its message rewritten and then be rethrown. The outer handler must still catch it as EAbort
 * and see the new text through both message() and what(). Second, platform::sentence adds a full
 * stop only to a text that lacks closing punctuation.
 */
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(Exception, MessageCanBeChangedAndRaisedAgain) {
    try {
        try {
            throw platform::EAbort(QStringLiteral("first"));
        } catch (platform::Exception& e) {
            e.setMessage(QStringLiteral("context: ") + e.message());
            // A bare throw rethrows the caught object itself, so the new message and the EAbort
            // type both survive; throw e would throw a copy sliced to Exception.
            throw;
        }
    } catch (const platform::EAbort& e) {
        EXPECT_EQ(e.message(), QStringLiteral("context: first"));
        EXPECT_STREQ(e.what(), "context: first");
        return;
    }
    FAIL() << "the abort was not raised again as itself";
}

// A message put at the end of another ends it with one full stop, whatever it ended with.
TEST(Exception, ASentenceEndsWithOneFullStop) {
    const struct {
        const char* text;
        const char* sentence;
    } cases[] = {
        {"No space left on device", "No space left on device."},
        {"Save again once the other save has ended.", "Save again once the other save has ended."},
        {"Is it there?", "Is it there?"},
        {"Stop!", "Stop!"},
        {"(uid 65534)", "(uid 65534)."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::sentence(QString::fromUtf8(c.text)), QString::fromUtf8(c.sentence))
            << c.text;
    }
}

} // namespace
