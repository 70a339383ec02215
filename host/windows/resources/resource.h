// Resource ids shared by the resource script and the code.
#ifndef TAZRA_HOST_WINDOWS_RESOURCE_H
#define TAZRA_HOST_WINDOWS_RESOURCE_H

#define IDI_APP_ICON 101

#endif
