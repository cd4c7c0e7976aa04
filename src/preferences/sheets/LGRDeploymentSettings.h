#pragma once

#include <QString>
#include <QVariantMap>

// Values set by whoever installs the program, not by the user and never in the source: the update feed's address,
// the general page about updates and the key that support's password-reset responses are made with. They are read
// from the system-wide settings file "Ledgerwick Deployment.ini" in the maker's folder of the XDG configuration
// folders (/etc/xdg by default).
namespace LGRDeploymentSettings {

QString value(const QString& key);
// Tests (and the gallery) set values without a file; an empty map reads the file again.
void setOverrides(const QVariantMap& values);

} // namespace LGRDeploymentSettings
