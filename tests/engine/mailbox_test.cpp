/*
 * Checks the one-place mailbox through which a controller commands a worker thread, and the worker
 * that serves it. A waiting command gives way only to a higher one, but once taken it can be
 * replaced by any other and is repeated until then. The last test runs a worker from start to exit
 * on these rules.
 */
#include "engine/worker.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

using enum Command;

TEST(Mailbox, OnlyAHigherCommandReplacesOneThatWaits)
{
    const struct
    {
        Command waiting;
        Command posted;
        bool bAccepted;
    } cases[] = {{Idle, Idle, false},         {Idle, Work, true},  {Work, Idle, false},
                 {Continue, ReadFirst, true}, {Exit, Exit, false}, {Exit, ReadFirst, false}};
    for (const auto& [waiting, posted, bAccepted] : cases)
    {
        CThreadCmd mailbox;
        mailbox.SetCmd(waiting);
        EXPECT_EQ(mailbox.SetCmd(posted), bAccepted);
        EXPECT_EQ(mailbox.GetCmd(), bAccepted ? posted : waiting);
    }
}

TEST(Mailbox, ATakenCommandStandsUntilAnyOtherIsPosted)
{
    CThreadCmd mailbox;
    mailbox.SetCmd(Exit);
    EXPECT_EQ(mailbox.GetCmd(), Exit);
    EXPECT_EQ(mailbox.GetCmd(), Exit);
    EXPECT_TRUE(mailbox.SetCmd(Idle));
    EXPECT_TRUE(mailbox.IsCmd(Idle));
}

// A follow-up comes from the worker itself and is refused while a command waits that it has not
// yet taken.
TEST(Mailbox, AWorkerDoesNotOverruleItsController)
{
    CThreadCmd mailbox;
    mailbox.GetCmd();
    mailbox.SetCmd(Idle);
    EXPECT_FALSE(mailbox.SetFollowUp(Continue));
    EXPECT_EQ(mailbox.GetCmd(), Idle);
    EXPECT_TRUE(mailbox.SetFollowUp(Continue));
}

TEST(Mailbox, WaitsOnlyWhenThereIsNothingToTake)
{
    const Watchdog watchdog;
    CThreadCmd mailbox;
    mailbox.SetCmd(Work);
    EXPECT_EQ(mailbox.WaitCmd(), Work);
    EXPECT_FALSE(mailbox.IsWaiting());

    std::jthread worker([&] { EXPECT_EQ(mailbox.WaitCmd(), Continue); });
    EXPECT_TRUE(WaitUntil([&] { return mailbox.IsWaiting(); }));
    mailbox.SetCmd(Continue);
    // Posting clears the mark itself; it does not wait for the worker to wake up.
    EXPECT_FALSE(mailbox.IsWaiting());
}

TEST(Worker, ANewThreadDoesNotMeetAnExitThatWasLeftOver)
{
    const Watchdog watchdog;
    struct Job
    {
        CWorker worker;
        std::atomic<int> passes = 0;
    } job;
    // The lambda captures nothing, so that it can serve as a plain thread function; the job comes
    // in through the pointer.
    const auto serve = [](void* pArgument) -> DWORD
    {
        Job& job = *static_cast<Job*>(pArgument);
        job.worker.Serve([&](Command command) { job.passes += command == ReadFirst; });
        return 0;
    };

    // If this Exit were still waiting, it would outrank ReadFirst and the new thread would leave
    // without a pass.
    job.worker.mailbox.SetCmd(Exit);
    ASSERT_TRUE(job.worker.Start(serve, &job, ReadFirst));
    // More than one pass from a single ReadFirst shows that a taken command is repeated until
    // another replaces it.
    EXPECT_TRUE(WaitUntil([&] { return job.passes > 1; }));
    job.worker.WaitUntilIdle([] {});
    // Read only once the worker is idle, so the count can no longer change before the exit.
    const int passes = job.passes;
    job.worker.WaitUntilGone([] {});
    EXPECT_EQ(job.passes, passes);
    EXPECT_FALSE(job.worker.Exists());
}
