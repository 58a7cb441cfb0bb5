#include "export_fixture.h"

#include "base/clock.h"
#include "signed_in.h"

namespace FogarelTest {

bool ExportFixture::setUpSuite()
{
    m_auth = signedIn(QStringLiteral("velmiro"), InventorySede::quintalva);
    return m_auth != nullptr;
}

bool ExportFixture::setUpTest()
{
    Clock::setNowForTesting(kNow);
    m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->isValid();
}

void ExportFixture::tearDownTest()
{
    Clock::setNowForTesting(std::nullopt);
}

} // namespace FogarelTest
