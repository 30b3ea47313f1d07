; Per-user installer of Dosiris: no administrator rights, everything under the user's profile.
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder with the files> -DICON=<icon.ico> -DOUTFILE=<setup.exe> installer.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP_ID "com.dosiris.desktop"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; Plan files open with Dosiris, for this user only.
!define PLAN_EXTENSION_KEY "Software\Classes\.dosiris"
!define PLAN_TYPE "Dosiris.Plan"
!define PLAN_TYPE_KEY "Software\Classes\${PLAN_TYPE}"
; SHCNE_ASSOCCHANGED: Explorer reads the associations again.
!define ASSOCIATIONS_CHANGED "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"

Name "Dosiris"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Dosiris"
ShowInstDetails nevershow
ShowUninstDetails nevershow

; No copyright holder is named anywhere yet, so no LegalCopyright key.
!pragma warning disable 9100
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "dosiris"
VIAddVersionKey "FileDescription" "Dosiris installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Dosiris"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\dosiris.exe"
  File "${STAGE}\WebView2Loader.dll"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Dosiris.lnk" "$INSTDIR\dosiris.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Dosiris"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dosiris.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  WriteRegStr HKCU "${PLAN_EXTENSION_KEY}" "" "${PLAN_TYPE}"
  WriteRegStr HKCU "${PLAN_EXTENSION_KEY}" "Content Type" "application/x-dosiris-plan"
  WriteRegStr HKCU "${PLAN_TYPE_KEY}" "" "Dosiris plan"
  WriteRegStr HKCU "${PLAN_TYPE_KEY}\DefaultIcon" "" "$INSTDIR\dosiris.exe,0"
  WriteRegStr HKCU "${PLAN_TYPE_KEY}\shell\open\command" "" '"$INSTDIR\dosiris.exe" "%1"'
  System::Call "${ASSOCIATIONS_CHANGED}"
SectionEnd

; The web view's profile (%LOCALAPPDATA%\com.dosiris.desktop) holds the user's preferences and
; is left in place, as an update that reinstalls must find them again.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Dosiris.lnk"
  Delete "$INSTDIR\dosiris.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Only when empty: other programs may live there too.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${PLAN_TYPE_KEY}"
  ; The extension stays with whichever program has taken it since.
  ReadRegStr $0 HKCU "${PLAN_EXTENSION_KEY}" ""
  StrCmp $0 "${PLAN_TYPE}" 0 +2
    DeleteRegKey HKCU "${PLAN_EXTENSION_KEY}"
  System::Call "${ASSOCIATIONS_CHANGED}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
