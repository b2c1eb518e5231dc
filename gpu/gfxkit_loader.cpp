/*
 * Loads Gfxkit.dll when first asked, keeps the utility it gives and answers queries through it.
 */
#include "gpu/gfxkit_loader.h"

CGfxkitLoader::~CGfxkitLoader()
{
    // Members are destroyed after this body, so the library is still loaded for the release call.
    ReleaseGfxkit4Entry pRelease = nullptr;
    if (m_pUtility && m_module.GetProc(&pRelease, "ReleaseGfxkit4"))
        pRelease(m_pUtility);
}

IGfxkitUtility* CGfxkitLoader::LoadUtility()
{
    GetGfxkit4Entry pGet = nullptr;
    // A failed load is tried again at the next call. Once the library is loaded, its entry isn't
    // asked again, even if it gave nothing.
    if (!m_module.IsLoaded() && m_module.Load(L"Gfxkit.dll") && m_module.GetProc(&pGet, "GetGfxkit4"))
        m_pUtility = pGet(0);
    return m_pUtility;
}

UINT32 CGfxkitLoader::QueryItem(UINT32 item)
{
    UINT32 value = 0;
    if (IGfxkitUtility* pUtility = LoadUtility())
        (void)pUtility->QueryItem(item, &value, sizeof(value));
    return value;
}

UINT32 CGfxkitLoader::GetItem42()
{
    // A 0 is kept like any other answer.
    if (!m_item42)
        m_item42 = QueryItem(42);
    return *m_item42;
}
