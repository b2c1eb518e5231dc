/*
 * Puts the filter into a playback graph and drives it as an application would. The constructor
 * adds the filter and gives it a window for end messages, Open loads a file and connects it to the
 * renderer, and PlayToEnd runs the graph.
 */
#include "tests/support/host.h"

#include <gtest/gtest.h>

namespace
{

constexpr UINT kEndMessage = WM_APP + 7;

} // namespace

Host::Host(RendererOptions options)
    : PlaybackGraph(std::move(options)), pFilter(CreateFilter()), pBackspin(QueryAs<IBackspin>(pFilter)),
      m_hWindow(CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
{
    EXPECT_HRESULT_SUCCEEDED(pGraph->AddFilter(pFilter, L"Backspin"));
    EXPECT_EQ(pBackspin->SetNotifyWindow(m_hWindow, kEndMessage), S_OK);
}

// The graph stops while the window still exists, because the filter was given its handle.
Host::~Host()
{
    (void)Stop();
    DestroyWindow(m_hWindow);
}

HRESULT Host::Open(const std::wstring& path)
{
    RETURN_IF_FAILED(pBackspin->Open(path.c_str(), 0));
    return Connect();
}

HRESULT Host::OpenSound(const Clip& clip)
{
    // The stream kind is chosen before the file is opened.
    RETURN_IF_FAILED(pBackspin->SetStreamKind(FALSE));
    return Open(clip);
}

REFERENCE_TIME Host::Duration() const
{
    LONGLONG tDuration = -1;
    EXPECT_EQ(pBackspin->GetDuration(&tDuration), S_OK);
    return tDuration;
}

REFERENCE_TIME Host::Position() const
{
    LONGLONG tPosition = -1;
    EXPECT_EQ(pBackspin->GetCurrentPosition(&tPosition), S_OK);
    return tPosition;
}

int Host::EndMessages()
{
    // Takes just this message off the queue. The count is a member, so a later call adds to the
    // earlier total.
    for (MSG message; PeekMessageW(&message, m_hWindow, kEndMessage, kEndMessage, PM_REMOVE); ++m_endMessages)
    {
        EXPECT_EQ(message.wParam, 1u);
        EXPECT_EQ(message.lParam, 0);
    }
    return m_endMessages;
}

Recording Host::PlayToEnd()
{
    pRenderer->LetAllIn();
    const HRESULT hr = Run();
    EXPECT_HRESULT_SUCCEEDED(hr);
    // The && skips the wait when Run failed, as no end would come.
    EXPECT_TRUE(SUCCEEDED(hr) && pRenderer->WaitForEnd()) << "the stream did not end";
    return pRenderer->Latest();
}
