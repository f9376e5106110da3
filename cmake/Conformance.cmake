# What hosts rely on in the built plug-ins, checked with Debian's own tools (tests/conformance/check.py):
# the binaries' exports, the LV2 TTL's ranges, class, licence and preset labels, and lv2_validate.
set (OSTRA_CHECK "${PROJECT_SOURCE_DIR}/tests/conformance/check.py")
set (OSTRA_LV2_BUNDLE "$<TARGET_FILE_DIR:OstraTolvane_LV2>")

add_test (NAME "Conformance.ExportsEntryPointsOnly"
          COMMAND /usr/bin/python3 "${OSTRA_CHECK}" exports "$<TARGET_FILE:OstraTolvane_LV2>" "$<TARGET_FILE:OstraTolvane_VST3>")
add_test (NAME "Conformance.Lv2Ttl" COMMAND /usr/bin/python3 "${OSTRA_CHECK}" ttl "${OSTRA_LV2_BUNDLE}" "${OSTRA_LV2_URI}")
add_test (NAME "Conformance.Lv2Validate" COMMAND /usr/bin/python3 "${OSTRA_CHECK}" lv2-validate "${OSTRA_LV2_BUNDLE}")
set_tests_properties ("Conformance.ExportsEntryPointsOnly" "Conformance.Lv2Ttl" "Conformance.Lv2Validate" PROPERTIES TIMEOUT 300)
