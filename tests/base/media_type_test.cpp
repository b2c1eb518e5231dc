/*
 * Checks that copying a CMediaType duplicates its format block and counts its object, and that an
 * audio type takes its subtype from an extensible format just when the extra bytes are declared.
 */
#include "tests/support/fake_filter.h"
#include "tests/support/media_types.h"
#include "tests/support/references.h"

#include <gtest/gtest.h>

TEST(MediaType, ACopyOwnsItsBlockAndAReference)
{
    const CComPtr<IBaseFilter> pObject = new FakeFilter;
    CMediaType original = PcmType(6);
    // Detach passes the reference on to the media type, which releases it.
    original.pUnk = CComPtr<IUnknown>(pObject.Get()).Detach();

    CMediaType copy = original;
    // Setting a type to itself must not free the block before it is copied.
    EXPECT_EQ(copy.Set(copy), S_OK);
    EXPECT_NE(copy.pbFormat, original.pbFormat);
    EXPECT_EQ(FormatBlockAs<WAVEFORMATEX>(copy)->nChannels, 6);
    // The three holders are pObject, original and copy. Assigning another type to copy drops one.
    EXPECT_EQ(ReferencesOf(pObject), 3u);
    copy = PcmType();
    EXPECT_EQ(ReferencesOf(pObject), 2u);
}

TEST(MediaType, AnExtensibleWaveFormatGivesItsSubtypeOnlyWhenItIsLongEnough)
{
    WAVEFORMATEXTENSIBLE format = {};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.SubFormat = MEDIASUBTYPE_IEEE_FLOAT;
    // 22 bytes is what WAVEFORMATEXTENSIBLE adds to WAVEFORMATEX. With 0 the SubFormat is still in
    // memory, but the declared size does not cover it.
    for (const WORD extraSize : {22, 0})
    {
        format.Format.cbSize = extraSize;
        CMediaType type;
        ASSERT_EQ(CreateAudioMediaType(&format.Format, &type, TRUE), S_OK);
        EXPECT_EQ(type.cbFormat, sizeof(WAVEFORMATEX) + extraSize);
        EXPECT_EQ(type.subtype == MEDIASUBTYPE_IEEE_FLOAT, extraSize > 0);
    }
}
