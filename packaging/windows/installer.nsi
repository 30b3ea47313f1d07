; Per-user installer of Dosiris: no administrator rights, everything under the user's profile.
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder with the files> -DICON=<icon.ico> -DOUTFILE=<setup.exe> installer.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP_ID "com.dosiris.desktop"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"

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
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
