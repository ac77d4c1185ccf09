// The common base of the boot procedures: the resource module they all use, and whether
// a procedure's boxes may use a native dialog (none exists on this platform; kept for
// the procedures' contract).
#pragma once

#include "Platform/Framework/Procedure.h"
#include "Platform/Framework/ResourceModule.h"

#include <string>

namespace Procedure {

using Framework::ProcedureOwner;

class ProcedureBase : public Framework::ProcedureBase {
 public:
  ProcedureBase();
  virtual bool UseNativeDialog() const = 0;
  // Each step of the boot takes at least a frame; read from local files they wait for
  // nothing, so the next frame comes at once instead of at the frame-rate cap.
  void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;

 protected:
  Framework::ResourceModule* _resourceModule = nullptr;
};

// The stored setting "GAME_VERSION": the last completely downloaded package version.
inline constexpr const char* kGameVersionKey = "GAME_VERSION";
// Stores the resource module's package version as the complete one (saved at once).
void RememberCompleteVersion(const Framework::ResourceModule& resources);

}  // namespace Procedure
