#include "model/NameTables.h"

namespace tess {

namespace {

// Identity bytes as the identity reply carries them, packed low byte first:
// family code low (always 00), family code high, model code low, model high.
constexpr uint32_t identity(uint8_t family, uint8_t model) noexcept
{
    return (uint32_t{family} << 8) | (uint32_t{model} << 16);
}

} // namespace

const std::vector<tSupportedModel>& supportedModels()
{
    // Function-local static: built on first use, then read-only for any thread.
    static const std::vector<tSupportedModel> models = {
        {identity(0x41, 0x01), 0, "Tavo A1"},  {identity(0x41, 0x02), 0, "Tavo A2"},
        {identity(0x41, 0x03), 0, "Tavo A3"},  {identity(0x41, 0x04), 0, "Tavo A4"},
        {identity(0x41, 0x05), 0, "Tavo A5"},  {identity(0x41, 0x06), 0, "Tavo A6"},
        {identity(0x41, 0x07), 0, "Tavo A7"},  {identity(0x41, 0x08), 0, "Tavo A8"},
        {identity(0x41, 0x09), 0, "Tavo A9"},  {identity(0x41, 0x0A), 0, "Tavo A10"},
        {identity(0x41, 0x0B), 0, "Tavo A11"}, {identity(0x41, 0x0C), 0, "Tavo A12"},
        {identity(0x4C, 0x01), 1, "Tavo H1"},  {identity(0x4C, 0x02), 1, "Tavo H2"},
        {identity(0x4C, 0x03), 1, "Tavo H3"},  {identity(0x4C, 0x04), 1, "Tavo H4"},
        {identity(0x4C, 0x05), 1, "Tavo H5"},  {identity(0x4C, 0x06), 1, "Tavo H6"},
        {identity(0x4C, 0x07), 1, "Tavo H7"},  {identity(0x4C, 0x08), 1, "Tavo H8"},
    };
    return models;
}

} // namespace tess
