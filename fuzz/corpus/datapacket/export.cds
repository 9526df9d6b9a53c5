<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<!-- exported bill -->
<DATAPACKET Version="2.0">
<METADATA><FIELDS>
<FIELD attrname="MASTERBILLID" fieldtype="string" WIDTH="13"/>
<FIELD attrname="PROD_NAME" fieldtype="string.uni" WIDTH="80"/>
<FIELD attrname="BILL_DATE" fieldtype="date"/>
<FIELD attrname="KEYINTIME" fieldtype="dateTime"/>
<FIELD attrname="V_QTY" fieldtype="fixed" DECIMALS="4" WIDTH="18"/>
<FIELD attrname="RECNO" fieldtype="i8"/>
<FIELD attrname="NOTE" fieldtype="bin.hex" SUBTYPE="Text"/>
<FIELD attrname="CHK" fieldtype="boolean"/>
</FIELDS><PARAMS CHANGE_LOG="1 0 4"/></METADATA>
<ROWDATA>
<ROW RowState="4" MASTERBILLID="S200802270001" PROD_NAME="統一麵 原味 &amp; &lt;大&gt; &quot;q&quot; &#x4E2D;&#20013;" BILL_DATE="20080227" KEYINTIME="20080227T10:00:01123" V_QTY="3.0000" RECNO="5000000000" NOTE="line one&#13;&#10;line two" CHK="TRUE"/>
<ROW MASTERBILLID='S200802270002' BILL_DATE='2008/02/28' V_QTY='' RECNO=''/>
</ROWDATA>
</DATAPACKET>
