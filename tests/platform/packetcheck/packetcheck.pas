{ Reads and writes record-set files with Free Pascal's TBufDataset, an implementation of the XML
  data packet independent of the editor's own, so the tests can hold the two against each other.

    packetcheck dump FILE          the file's fields, then its current rows, as JSON lines
    packetcheck fresh IN OUT       a new data set with IN's fields and rows (all of them inserted)
    packetcheck edit IN OUT OP...  IN as loaded, changed by the operations, saved with its change log
      set KEY=VALUE FIELD[=VALUE]  the first row whose KEY is VALUE gets FIELD set (null without "=")
      delete KEY=VALUE             the first row whose KEY is VALUE is deleted
      insert N FIELD=VALUE...      a row appended with N fields set
      merge                        the change log so far is merged

  Files are written with SaveToFile(..., dfXML); nothing merges the change log unless asked. }
program packetcheck;

{$mode objfpc}{$H+}

uses
  cwstring, SysUtils, Classes, DB, BufDataset, XMLDatapacketReader;

procedure Fail(const What: string);
begin
  WriteLn(StdErr, 'packetcheck: ', What);
  Halt(2);
end;

function JsonText(const S: string): string;
var
  I: Integer;
  C: Char;
begin
  Result := '"';
  for I := 1 to Length(S) do
  begin
    C := S[I];
    case C of
      '"': Result := Result + '\"';
      '\': Result := Result + '\\';
      #0..#31: Result := Result + '\u' + IntToHex(Ord(C), 4);
    else
      Result := Result + C;
    end;
  end;
  Result := Result + '"';
end;

function TypeName(F: TFieldDef): string;
begin
  case F.DataType of
    ftString, ftFixedChar: Result := 'string';
    ftWideString, ftFixedWideChar: Result := 'string.uni';
    ftSmallint, ftInteger, ftWord, ftLargeint, ftAutoInc: Result := 'integer';
    ftFloat, ftCurrency, ftBCD, ftFMTBcd: Result := 'number';
    ftMemo, ftWideMemo: Result := 'memo';
  else
    Result := FieldTypeNames[F.DataType];
  end;
end;

function JsonValue(F: TField): string;
var
  Fmt: TFormatSettings;
begin
  if F.IsNull then
    Exit('null');
  case F.DataType of
    ftSmallint, ftInteger, ftWord, ftLargeint, ftAutoInc:
      Result := IntToStr(F.AsLargeInt);
    ftFloat, ftCurrency, ftBCD, ftFMTBcd:
      begin
        Fmt := DefaultFormatSettings;
        Fmt.DecimalSeparator := '.';
        Result := FloatToStrF(F.AsFloat, ffGeneral, 17, 0, Fmt);
      end;
  else
    Result := JsonText(F.AsString);
  end;
end;

procedure Dump(const FileName: string);
var
  D: TBufDataset;
  I: Integer;
  Line: string;
begin
  D := TBufDataset.Create(nil);
  try
    D.LoadFromFile(FileName, dfXML);
    Line := '{"fields":[';
    for I := 0 to D.FieldDefs.Count - 1 do
    begin
      if I > 0 then Line := Line + ',';
      Line := Line + '[' + JsonText(D.FieldDefs[I].Name) + ',' + JsonText(TypeName(D.FieldDefs[I])) + ',' +
        IntToStr(D.FieldDefs[I].Size) + ']';
    end;
    WriteLn(Line, ']}');
    D.First;
    while not D.EOF do
    begin
      Line := '{';
      for I := 0 to D.Fields.Count - 1 do
      begin
        if I > 0 then Line := Line + ',';
        Line := Line + JsonText(D.Fields[I].FieldName) + ':' + JsonValue(D.Fields[I]);
      end;
      WriteLn(Line, '}');
      D.Next;
    end;
  finally
    D.Free;
  end;
end;

procedure Fresh(const InName, OutName: string);
var
  Src, D: TBufDataset;
  I: Integer;
begin
  Src := TBufDataset.Create(nil);
  D := TBufDataset.Create(nil);
  try
    Src.LoadFromFile(InName, dfXML);
    for I := 0 to Src.FieldDefs.Count - 1 do
      D.FieldDefs.Add(Src.FieldDefs[I].Name, Src.FieldDefs[I].DataType, Src.FieldDefs[I].Size);
    D.CreateDataset;
    D.Open;
    Src.First;
    while not Src.EOF do
    begin
      D.Append;
      for I := 0 to Src.Fields.Count - 1 do
        if not Src.Fields[I].IsNull then
          D.Fields[I].Value := Src.Fields[I].Value;
      D.Post;
      Src.Next;
    end;
    D.SaveToFile(OutName, dfXML);
  finally
    D.Free;
    Src.Free;
  end;
end;

procedure SplitPair(const Arg: string; out Name, Value: string; out HasValue: Boolean);
var
  P: Integer;
begin
  P := Pos('=', Arg);
  HasValue := P > 0;
  if HasValue then
  begin
    Name := Copy(Arg, 1, P - 1);
    Value := Copy(Arg, P + 1, MaxInt);
  end
  else
  begin
    Name := Arg;
    Value := '';
  end;
end;

procedure Assign(D: TBufDataset; const Arg: string);
var
  Name, Value: string;
  HasValue: Boolean;
begin
  SplitPair(Arg, Name, Value, HasValue);
  if HasValue then
    D.FieldByName(Name).AsString := Value
  else
    D.FieldByName(Name).Clear;
end;

procedure GoToKey(D: TBufDataset; const Arg: string);
var
  Name, Value: string;
  HasValue: Boolean;
begin
  SplitPair(Arg, Name, Value, HasValue);
  if not HasValue then Fail('a row is chosen by KEY=VALUE, not "' + Arg + '"');
  D.First;
  while not D.EOF do
  begin
    if D.FieldByName(Name).AsString = Value then Exit;
    D.Next;
  end;
  Fail('no row has ' + Arg);
end;

procedure Edit(const InName, OutName: string; First: Integer);
var
  D: TBufDataset;
  I, N, K: Integer;
  Op: string;

  function Next: string;
  begin
    if I > ParamCount then Fail('operation ' + Op + ' wants more arguments');
    Result := ParamStr(I);
    Inc(I);
  end;

begin
  D := TBufDataset.Create(nil);
  try
    D.LoadFromFile(InName, dfXML);
    I := First;
    while I <= ParamCount do
    begin
      Op := Next;
      if Op = 'set' then
      begin
        GoToKey(D, Next);
        D.Edit;
        Assign(D, Next);
        D.Post;
      end
      else if Op = 'delete' then
      begin
        GoToKey(D, Next);
        D.Delete;
      end
      else if Op = 'insert' then
      begin
        N := StrToInt(Next);
        D.Append;
        for K := 1 to N do
          Assign(D, Next);
        D.Post;
      end
      else if Op = 'merge' then
        D.MergeChangeLog
      else
        Fail('unknown operation "' + Op + '"');
    end;
    D.SaveToFile(OutName, dfXML);
  finally
    D.Free;
  end;
end;

begin
  DefaultSystemCodePage := CP_UTF8;
  SetMultiByteConversionCodePage(CP_UTF8);
  SetMultiByteRTLFileSystemCodePage(CP_UTF8);
  try
    if (ParamCount = 2) and (ParamStr(1) = 'dump') then
      Dump(ParamStr(2))
    else if (ParamCount = 3) and (ParamStr(1) = 'fresh') then
      Fresh(ParamStr(2), ParamStr(3))
    else if (ParamCount >= 3) and (ParamStr(1) = 'edit') then
      Edit(ParamStr(2), ParamStr(3), 4)
    else
      Fail('usage: packetcheck dump FILE | fresh IN OUT | edit IN OUT [set KEY=V FIELD[=V] | delete KEY=V | insert N F=V... | merge]...');
  except
    on E: Exception do
      Fail(E.ClassName + ': ' + E.Message);
  end;
end.
