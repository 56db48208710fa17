// The mark kept on a window taken off the screen, read back by a later process.
#include "platform/x11/withdrawn_mark.h"

#include <gtest/gtest.h>

namespace {

using platform::WithdrawnMark;

TEST(WithdrawnMark, ReadsBackAsWritten)
{
    for (const WithdrawnMark &mark : {WithdrawnMark{{301, 302}, 1u}, WithdrawnMark{{}, std::nullopt},
                                      WithdrawnMark{{301}, 0xFFFFFFFFu}, WithdrawnMark{{}, 0u}}) {
        EXPECT_EQ(platform::withdrawnMarkFromValues(platform::withdrawnMarkValues(mark)), mark);
    }
}

TEST(WithdrawnMark, SomethingElseUnderTheNameIsNoMark)
{
    EXPECT_FALSE(platform::withdrawnMarkFromValues({}));
    EXPECT_FALSE(platform::withdrawnMarkFromValues({12, 1, 2}));
    EXPECT_FALSE(platform::withdrawnMarkFromValues({0x51570001})) << "a desktop said to follow is missing";
}

TEST(WithdrawnMark, KeepsTheStatesButWhatOnlyAShownWindowHas)
{
    // 10 hidden and 11 focused are dropped; modal (20) and above (21) stay, once each.
    EXPECT_EQ(platform::statesToKeep({20, 10, 21, 11, 20}, {10, 11}), (QList<quint32>{20, 21}));
}

} // namespace
