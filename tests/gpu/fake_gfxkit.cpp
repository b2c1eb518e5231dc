// Stands in for Gfxkit.dll. Its utility is a bare table of functions, so that the position of the query is checked.
#include <windows.h>

namespace
{

constexpr int kQueryPosition = 19;

using Query = HRESULT (*)(void* pThis, UINT32 item, UINT32* pValue, UINT32 size);

Query g_table[kQueryPosition + 1];
Query* g_pUtility = g_table;
UINT32 g_queries;

// The thousands count the queries.
HRESULT QueryItem(void*, UINT32 item, UINT32* pValue, UINT32 size)
{
    if (size == sizeof(*pValue))
        *pValue = 1000 * ++g_queries + item;
    return S_OK;
}

} // namespace

extern "C" __declspec(dllexport) void* GetGfxkit4(UINT32)
{
    g_table[kQueryPosition] = QueryItem;
    return &g_pUtility;
}

extern "C" __declspec(dllexport) void ReleaseGfxkit4(void* pUtility)
{
    if (pUtility == &g_pUtility)
        SetEnvironmentVariableW(L"GFXKIT_RELEASED", L"1");
}
