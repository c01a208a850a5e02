#pragma once
// The edit page's painters, registered with QML (module "Tessaline.Edit")
// before any page loads.
namespace tess {

void registerEditPainters();

} // namespace tess
