// What an operation and an input may take in memory: the bounds, the charges that stay within
// them, and the refusals that name the input, what needs the memory and the bound.
#include "platform/MemoryAllowance.h"
#include "support/ByteSizes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace platform;
using testing::AllOf;
using testing::HasSubstr;

namespace {

using testsupport::kMiB;
constexpr uint64_t kGiB = uint64_t(1) << 30;

QString refusalOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const MemoryRefused& e) {
        return e.message();
    }
    return QStringLiteral("no refusal");
}

TEST(MemoryAllowance, AnOperationMayTakeWhatTheMachineHasLessRoomForTheProgram) {
    const struct {
        const char* name;
        std::optional<uint64_t> available;
        uint64_t limit;
    } cases[] = {
        {"an_eighth_kept_for_the_program", 16 * kGiB, 14 * kGiB},
        // A control group of 1.25 GiB keeps 160 MiB, where a fixed 512 MiB refused runs that fit.
        {"an_eighth_of_a_small_control_group", 1280 * kMiB, 1120 * kMiB},
        {"64_MiB_kept_at_least", 400 * kMiB, 336 * kMiB},
        {"never_less_than_the_floor", 300 * kMiB, kMemoryFloor},
        {"nothing_available_still_the_floor", 0, kMemoryFloor},
        {"an_unknown_machine_sets_no_bound", std::nullopt, UINT64_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryAllowance::forMachine(c.available)->limit(), c.limit) << c.name;
    }
    EXPECT_GE(MemoryAllowance::forThisMachine()->limit(), kMemoryFloor);
}

TEST(MemoryAllowance, AnInputMayTakeWhatItsFileJustifiesAboveTheFloor) {
    const auto operation = std::make_shared<MemoryAllowance>(UINT64_MAX);
    EXPECT_EQ(MemoryLedger::create(operation, {}, 10'000)->limit(), kMemoryFloor);
    EXPECT_EQ(MemoryLedger::create(operation, {}, 10'000'000)->limit(),
              10'000'000 * kMemoryPerFileByte);
    EXPECT_EQ(MemoryLedger::create(operation, {}, 10'000, 5)->limit(), 5u);
}

// What is charged is held until it is given back, on the input and on its operation; a charge
// past either bound is refused and takes nothing.
TEST(MemoryAllowance, ChargesStayWithinTheInputsAndTheOperationsBounds) {
    const auto operation = std::make_shared<MemoryAllowance>(300 * kMiB);
    const auto book = MemoryLedger::create(operation, QStringLiteral("The workbook a.xlsx"), 0);
    const auto other = MemoryLedger::create(operation, QStringLiteral("The workbook b.xlsx"), 0);
    MemoryUse& sheet = book->use(QStringLiteral("the part xl/worksheets/sheet1.xml"));
    EXPECT_EQ(&book->use(QStringLiteral("the part xl/worksheets/sheet1.xml")), &sheet);
    {
        MemoryCharge tree(&sheet, 200 * kMiB);
        EXPECT_EQ(sheet.held(), 200 * kMiB);
        EXPECT_EQ(book->used(), 200 * kMiB);
        EXPECT_EQ(operation->used(), 200 * kMiB);
        // The input's own bound (the floor), then the operation's, shared with the other input.
        EXPECT_THAT(refusalOf([&] { MemoryCharge more(&sheet, 57 * kMiB); }).toStdString(),
                    AllOf(HasSubstr("The workbook a.xlsx would need more memory than a file of its "
                                    "size can justify"),
                          HasSubstr("xl/worksheets/sheet1.xml")));
        MemoryUse& strings = other->use(QStringLiteral("the part xl/sharedStrings.xml"));
        EXPECT_THAT(
            refusalOf([&] { MemoryCharge more(&strings, 101 * kMiB); }).toStdString(),
            AllOf(HasSubstr("The workbook b.xlsx would need more memory than this computer has"),
                  HasSubstr("xl/sharedStrings.xml")));
        EXPECT_EQ(book->used(), 200 * kMiB) << "a refused charge takes nothing";
        EXPECT_EQ(operation->used(), 200 * kMiB);
        MemoryCharge fits(&strings, 100 * kMiB);
        tree.hold(50 * kMiB);
        EXPECT_EQ(operation->used(), 150 * kMiB);
        EXPECT_THROW(tree.hold(251 * kMiB), MemoryRefused);
        EXPECT_EQ(tree.bytes(), 50 * kMiB) << "a refused growth leaves the charge as it was";
    }
    EXPECT_EQ(book->used(), 0u);
    EXPECT_EQ(operation->used(), 0u);
}

// What the file does not decide counts against the operation's allowance only, beside what the
// file does within its bound; its refusal reads as its use words it.
TEST(MemoryAllowance, WhatTheFileDoesNotDecideIsHeldToTheMachineOnly) {
    const auto operation = std::make_shared<MemoryAllowance>(kGiB);
    const auto tasks = MemoryLedger::create(operation, QStringLiteral("The tasks of a.xlsx"), 0);
    MemoryUse& days = tasks->use(QStringLiteral("their days"), MemoryBound::Machine,
                                 [](const MemoryAmounts& amounts) {
                                     return QStringLiteral("The days would take %1, where %2 are "
                                                           "available.")
                                         .arg(amounts.needed, amounts.bound);
                                 });
    MemoryUse& texts = tasks->use(QStringLiteral("their texts"));
    MemoryCharge series(&days, 600 * kMiB);
    MemoryCharge copies(&texts, 200 * kMiB);
    EXPECT_EQ(tasks->usedOfFile(), 200 * kMiB);
    EXPECT_EQ(tasks->used(), 800 * kMiB);
    EXPECT_THAT(refusalOf([&] { MemoryCharge more(&texts, 57 * kMiB); }).toStdString(),
                HasSubstr("more memory than a file of its size can justify"));
    EXPECT_EQ(refusalOf([&] { days.require(300 * kMiB); }),
              QStringLiteral("The days would take 900 MiB, where 824 MiB are available."));
    series = MemoryCharge();
    EXPECT_EQ(tasks->usedOfFile(), 200 * kMiB);
    EXPECT_EQ(operation->used(), 200 * kMiB);
}

// A charge keeps its input's ledger alive, so that what outlives the input's owner (a tree's
// pages, a table) gives back what it holds to the right ledger.
TEST(MemoryAllowance, AChargeOutlivesTheLedgersOwner) {
    const auto operation = std::make_shared<MemoryAllowance>(UINT64_MAX);
    MemoryCharge charge;
    {
        auto ledger = MemoryLedger::create(operation, {}, 0);
        charge = MemoryCharge(&ledger->use(QStringLiteral("a table")), kMiB);
    }
    EXPECT_EQ(operation->used(), kMiB);
    charge = MemoryCharge();
    EXPECT_EQ(operation->used(), 0u);
}

// Charges made on several threads at once never pass a bound together.
TEST(MemoryAllowance, ChargesOnSeveralThreadsNeverPassTheBoundTogether) {
    const auto operation = std::make_shared<MemoryAllowance>(1000);
    const auto ledger = MemoryLedger::create(operation, {}, 0, 10'000);
    MemoryUse& use = ledger->use(QStringLiteral("the index"));
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                try {
                    use.charge(1);
                } catch (const MemoryRefused&) {
                    ++refused;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(operation->used(), 1000u);
    EXPECT_EQ(refused, 7000);
}

TEST(MemoryAllowance, ScopesNameTheCurrentOperationUseAndRequester) {
    EXPECT_EQ(MemoryAllowance::current(), nullptr);
    EXPECT_EQ(MemoryUse::current(), nullptr);
    const auto operation = std::make_shared<MemoryAllowance>(UINT64_MAX);
    const auto ledger = MemoryLedger::create(operation, {}, 0);
    {
        const MemoryAllowance::Scope run(operation);
        const MemoryUse::Scope outer(&ledger->use(QStringLiteral("outer")));
        {
            const MemoryUse::Scope inner(&ledger->use(QStringLiteral("inner")));
            EXPECT_EQ(MemoryUse::current()->what(), QStringLiteral("inner"));
        }
        EXPECT_EQ(MemoryUse::current()->what(), QStringLiteral("outer"));
        EXPECT_EQ(MemoryUse::requesterOrCurrent()->what(), QStringLiteral("outer"));
        {
            const MemoryUse::RequestScope caller(&ledger->use(QStringLiteral("caller")));
            EXPECT_EQ(MemoryUse::requesterOrCurrent()->what(), QStringLiteral("caller"));
            EXPECT_EQ(MemoryUse::current()->what(), QStringLiteral("outer"));
        }
        EXPECT_EQ(MemoryUse::requester(), nullptr);
        EXPECT_EQ(MemoryAllowance::current(), operation);
    }
    EXPECT_EQ(MemoryAllowance::current(), nullptr);
}

// The amount needed is rounded up and the bound down: a refusal never reads "910 MiB or more ...
// 910 MiB at most".
TEST(MemoryAllowance, AmountsAreShownApart) {
    const struct {
        uint64_t needed;
        uint64_t bound;
        const char* neededText;
        const char* boundText;
    } cases[] = {
        {300 * kMiB, 256 * kMiB, "300 MiB", "256 MiB"},
        {910 * kMiB + 1, 910 * kMiB, "911 MiB", "910 MiB"},
        {910 * kMiB + kMiB / 4, 910 * kMiB + kMiB / 8, "911 MiB", "910 MiB"},
        {kMiB / 3, 0, "1 MiB", "0 MiB"},
    };
    for (const auto& c : cases) {
        const MemoryAmounts amounts = memoryAmounts(c.needed, c.bound);
        EXPECT_EQ(amounts.needed, QString::fromLatin1(c.neededText)) << c.needed;
        EXPECT_EQ(amounts.bound, QString::fromLatin1(c.boundText)) << c.bound;
    }
    const auto operation = std::make_shared<MemoryAllowance>(UINT64_MAX);
    const auto ledger = MemoryLedger::create(operation, QStringLiteral("The workbook a.xlsx"), 0,
                                             910 * kMiB + kMiB / 2);
    MemoryCharge held(&ledger->use(QStringLiteral("the part p")), 910 * kMiB);
    EXPECT_THAT(refusalOf([&] {
                    MemoryCharge more(&ledger->use(QStringLiteral("the part q")), kMiB);
                }).toStdString(),
                AllOf(HasSubstr("911 MiB or more"), HasSubstr("1 MiB or more for the part q"),
                      HasSubstr("910 MiB at most")));
}

} // namespace
